/*
 * Runs the fuzz checks. Each check turns an input into a workbook file, an XML part, CSV text or
 * typed text, then reads it two ways that must agree, and require throws FuzzCheckFailure when
 * they do not. The piece-wise checks read the same bytes once as one piece of size + 1 and once in
 * pieces whose size the input's first byte picks. That first byte is then cut off, so it only sets
 * the size. outcomeOf turns any read into its rows or its GridReadError message, so a success and
 * a failure compare alike. withoutXmlDetail drops expat's wording before XML outcomes are
 * compared.
 */
#include "support/fuzz_checks.h"

#include "core/money/money.h"
#include "data/xlsx_reader/csv_parser.h"
#include "data/xlsx_reader/date_parsing.h"
#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/number_text.h"
#include "data/xlsx_reader/shared_strings.h"
#include "data/xlsx_reader/shared_strings_reader.h"
#include "data/xlsx_reader/sheet_row_builder.h"
#include "data/xlsx_reader/sheet_row_reader.h"
#include "data/xlsx_reader/xlsx_reader.h"
#include "data/xlsx_reader/xml_part_parser.h"

#include <QFile>
#include <QTemporaryFile>

#include <functional>
#include <utility>
#include <variant>

namespace virav::test {
namespace {

// Small enough that an input cannot make one run slow.
ReadLimits fuzzLimits()
{
    ReadLimits limits;
    // 8 << 20 is 8 MiB, 32 << 20 is 32 MiB and 1 << 20 is 1 MiB.
    limits.maxPartBytes = qint64(8) << 20;
    limits.maxInflatedBytes = qint64(32) << 20;
    limits.maxCells = 1'000'000;
    limits.maxRowBytes = qint64(1) << 20;
    limits.maxGridBytes = qint64(32) << 20;
    limits.maxSharedStringBytes = qint64(8) << 20;
    return limits;
}

// The rows a read gave, or the message it failed with.
using Outcome = std::variant<Grid, QString>;

// Hands read a sink that appends each row. A GridReadError becomes its message, while any other
// exception passes on to the caller.
Outcome outcomeOf(const std::function<void(const RowSink&)>& read)
{
    Grid rows;
    try {
        read([&rows](QStringList&& row) { rows.append(std::move(row)); });
    } catch (const GridReadError& error) {
        return error.message();
    }
    return rows;
}

// Expat names a broken part's fault by what it meets first, which can depend on where the pieces
// end (text after an empty root reads as junk whole and as a bad token in pieces): for XML the
// kind of failure is compared, not expat's words for it.
Outcome withoutXmlDetail(Outcome outcome)
{
    // Keeps the message up to and including " is not well-formed XML" and drops whatever follows.
    // Messages without that phrase, and row outcomes, pass unchanged.
    if (auto* message = std::get_if<QString>(&outcome)) {
        const QString notWellFormed = QStringLiteral(" is not well-formed XML");
        if (const qsizetype at = message->indexOf(notWellFormed); at >= 0)
            message->truncate(at + notWellFormed.size());
    }
    return outcome;
}

void require(bool holds, const char* what)
{
    if (!holds)
        throw FuzzCheckFailure(what);
}

qsizetype pieceSizeOf(QByteArrayView data)
{
    // Gives pieces of 1 to 64 bytes. A first byte of 0 gives 1, a first byte of 200 gives 1 + 200
    // % 64 = 9, and an empty input gives 1.
    return data.isEmpty() ? 1 : 1 + static_cast<unsigned char>(data.front()) % 64;
}

void feedInPieces(XmlPartParser& parser, QByteArrayView text, qsizetype pieceSize)
{
    // The last piece is cut to what remains: 10 bytes in pieces of 4 go as 4, 4 and 2. finish runs
    // even when the text is empty.
    for (qsizetype at = 0; at < text.size(); at += pieceSize)
        parser.feed(text.sliced(at, qMin(pieceSize, text.size() - at)));
    parser.finish();
}

// Everything the parser hands on, written out. Text pieces in a row are joined: the two readings
// may cut text in different places.
class EventLog : public XmlPartHandler {
public:
    // Logs "<depth name attr="value"…>", with a null name logged as "*". attributes is a list of
    // name and value pairs ended by a null pointer, so it is stepped two at a time.
    void startElement(int depth, const char* name, const char* const* attributes) override
    {
        endText();
        log_ += '<' + QByteArray::number(depth) + ' ' + (name ? QByteArray(name) : QByteArray("*"));
        for (const char* const* attribute = attributes; *attribute; attribute += 2)
            log_ += ' ' + QByteArray(attribute[0]) + "=\"" + QByteArray(attribute[1]) + '"';
        log_ += '>';
    }
    void endElement(int depth) override
    {
        endText();
        log_ += "</" + QByteArray::number(depth) + '>';
    }
    // Text at one depth is gathered until an element starts or ends or the depth changes. This
    // way, the same text cut at different places logs the same.
    void text(int depth, const char* utf8, int size) override
    {
        if (textDepth_ != depth)
            endText();
        textDepth_ = depth;
        text_.append(utf8, size);
    }
    QByteArray take()
    {
        endText();
        return std::exchange(log_, QByteArray());
    }

private:
    // A textDepth_ of -1 means nothing is gathered. Otherwise this writes "{depth:text}" and
    // clears the gathered text.
    void endText()
    {
        if (textDepth_ >= 0)
            log_ += '{' + QByteArray::number(textDepth_) + ':' + std::exchange(text_, QByteArray()) + '}';
        textDepth_ = -1;
    }

    QByteArray log_;
    QByteArray text_;
    int textDepth_ = -1;
};

// Any failure logs only "failed: " and the message. Two readings that refuse the part therefore
// compare equal, however much each handed on first.
QByteArray xmlEvents(QByteArrayView xml, qsizetype pieceSize, XmlPartParser::Reading reading)
{
    EventLog log;
    try {
        XmlPartParser parser(QStringLiteral("part.xml"), log, reading);
        feedInPieces(parser, xml, pieceSize);
    } catch (const GridReadError& error) {
        // What was handed on before the failure does not matter: the part is refused.
        return "failed: " + error.message().toUtf8();
    }
    return log.take();
}

Outcome sheetOutcome(QByteArrayView xml, qsizetype pieceSize, const SharedStrings& sharedStrings)
{
    return outcomeOf([&](const RowSink& sink) {
        // The builder looks up shared-string cells in sharedStrings and turns each row of a batch
        // into text. rows.flush runs after finish so that rows the reader still holds reach the
        // sink.
        SheetRowBuilder builder(sharedStrings, QStringLiteral("sheet.xml"), fuzzLimits());
        SheetRowReader rows(QStringLiteral("sheet.xml"), fuzzLimits(), [&](SheetRows&& batch) {
            for (qsizetype row = 0; row < batch.size(); ++row)
                sink(builder.build(batch, row));
        });
        XmlPartParser parser(QStringLiteral("sheet.xml"), rows);
        feedInPieces(parser, xml, pieceSize);
        rows.flush();
    });
}

Outcome sharedStringsOutcome(QByteArrayView xml, qsizetype pieceSize)
{
    return outcomeOf([&](const RowSink& sink) {
        SharedStringsReader reader(QStringLiteral("sharedStrings.xml"), fuzzLimits());
        XmlPartParser parser(QStringLiteral("sharedStrings.xml"), reader);
        feedInPieces(parser, xml, pieceSize);
        // All the strings become one row, so the whole read and the pieced read compare as one
        // list, or as one error.
        const SharedStrings strings = reader.take();
        QStringList texts;
        for (qint64 i = 0; i < strings.size(); ++i)
            texts << strings.at(i);
        sink(std::move(texts));
    });
}

Outcome csvOutcome(QStringView text, qsizetype pieceSize)
{
    return outcomeOf([&](const RowSink& sink) {
        CsvParser parser(sink, fuzzLimits());
        for (qsizetype at = 0; at < text.size(); at += pieceSize)
            parser.feed(text.sliced(at, qMin(pieceSize, text.size() - at)));
        parser.finish();
    });
}

}  // namespace

void FuzzChecks::workbook(QByteArrayView data)
{
    // The workbook readers take a file name, so the input is written to a temporary file first.
    QTemporaryFile file;
    require(file.open() && file.write(data.data(), data.size()) == data.size() && file.flush(),
            "the input could not be written to a file");
    Grid grid;
    try {
        grid = XlsxReader::readFirstSheet(file.fileName(), fuzzLimits());
    } catch (const GridReadError&) {
        return;  // the header read may fail or not: it reads less
    }
    QStringList first;
    try {
        first = XlsxReader::readFirstRow(file.fileName(), fuzzLimits());
    } catch (const GridReadError&) {
        // A header read that fails where the full read succeeded counts as a disagreement.
        throw FuzzCheckFailure("the header read failed where the full read did not");
    }
    // grid.value(0) is an empty list when the full read gave no rows, so a sheet without rows must
    // also give an empty first row.
    require(first == grid.value(0), "the header read and the full read differ");
}

void FuzzChecks::workbookParts(QByteArrayView data)
{
    // The first byte only picks the piece size, and the XML begins after it.
    const QByteArrayView xml = data.isEmpty() ? data : data.sliced(1);
    const qsizetype pieceSize = pieceSizeOf(data);
    xmlReadingsAgree(xml, pieceSize);
    require(withoutXmlDetail(sharedStringsOutcome(xml, xml.size() + 1)) ==
                withoutXmlDetail(sharedStringsOutcome(xml, pieceSize)),
            "shared strings read in pieces differ");
    // The worksheet reading has exactly one shared string, so a cell that refers to it and one
    // that refers past it both get exercised.
    SharedStrings sharedStrings;
    sharedStrings.append("shared");
    require(withoutXmlDetail(sheetOutcome(xml, xml.size() + 1, sharedStrings)) ==
                withoutXmlDetail(sheetOutcome(xml, pieceSize, sharedStrings)),
            "a worksheet read in pieces differs");
}

void FuzzChecks::xmlReadingsAgree(QByteArrayView xml, qsizetype pieceSize)
{
    // Expat's message for some broken parts depends on where the pieces end: each reading is
    // compared with expat's in the same pieces.
    for (const qsizetype size : {xml.size() + 1, pieceSize}) {
        const QByteArray byScanner = xmlEvents(xml, size, XmlPartParser::Reading::PlainFirst);
        const QByteArray byExpat = xmlEvents(xml, size, XmlPartParser::Reading::ExpatOnly);
        if (byScanner != byExpat) {
            throw FuzzCheckFailure(
                ("the scanner and expat differ:\n" + byScanner + "\nagainst\n" + byExpat).toStdString());
        }
    }
}

void FuzzChecks::csv(QByteArrayView data)
{
    // Bytes that are not valid UTF-8 become replacement characters. pieceSizeOf still reads the
    // raw first byte, and here the size counts UTF-16 units.
    const QString text = QString::fromUtf8(data.isEmpty() ? data : data.sliced(1));
    require(csvOutcome(text, text.size() + 1) == csvOutcome(text, pieceSizeOf(data)), "CSV read in pieces differs");
}

void FuzzChecks::textParsers(QByteArrayView data)
{
    const QString text = QString::fromUtf8(data);
    // Going through toUtf8 gives exactly the text the UTF-16 form sees, so invalid input cannot
    // make the two forms disagree.
    const QByteArray utf8 = text.toUtf8();
    require(NumberText::wholeNumber(QStringView(text)) == NumberText::wholeNumber(QByteArrayView(utf8)),
            "the two forms of wholeNumber differ");
    require(XlsxReader::colIndex(QStringView(text)) == XlsxReader::colIndex(QByteArrayView(utf8)),
            "the two forms of colIndex differ");
    // These results are not compared; the calls only have to return without crashing.
    NumberText::decimalNumber(text);
    DateParsing::parseDate(text);
    DateParsing::excelSerialToDate(text);
    // Up to a trillion pesos either way; nearer the 64-bit limit a double no longer holds every centavo.
    constexpr qint64 kTrillionPesos = 100'000'000'000'000;
    // An amount that parses and lies within 10^14 centavos, which is 10^12 pesos, must read back
    // unchanged from both its plain and its formatted text. Input that does not parse is only
    // checked for not crashing.
    if (const std::optional<qint64> cents = Money::parse(text); cents && qAbs(*cents) <= kTrillionPesos) {
        require(Money::parse(Money::plain(*cents)) == cents, "an amount does not read back from its plain text");
        require(Money::parse(Money::format(*cents)) == cents, "an amount does not read back from its text");
    }
}

}  // namespace virav::test
