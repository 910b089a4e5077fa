#include "data/xlsx_reader/csv_reader.h"

#include "data/xlsx_reader/grid_builder.h"
#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/strict_utf8_decoder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

namespace virav {
namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kComma = u',';
constexpr QChar kCr = u'\r';
constexpr QChar kLf = u'\n';
constexpr qint64 kFileChunkBytes = 1 << 20;

bool endsUnquotedRun(QChar c)
{
    return c == kQuote || c == kComma || c == kCr || c == kLf;
}

[[noreturn]] void throwNotUtf8()
{
    throw GridReadError(QStringLiteral("The CSV file is not UTF-8 text. Save it as \"CSV UTF-8\" and try again."));
}

// One pass over the text, which may come in pieces; holds the field being read and the row it
// belongs to. Runs of ordinary characters are taken whole rather than character by character.
class CsvScanner {
public:
    explicit CsvScanner(const RowSink& sink) : sink_(sink) {}

    // A quote at the very end of a piece is held back until the next one: it may be the first half
    // of "". (A CR LF cut in two needs nothing: the LF then ends an empty line, which gives no row.)
    void feed(QStringView piece)
    {
        if (!heldBack_.isNull()) {
            QString joined;
            joined.reserve(piece.size() + 1);
            joined.append(heldBack_).append(piece);
            heldBack_ = QChar();
            feed(joined);
            return;
        }
        if (!piece.isEmpty() && piece.back() == kQuote) {
            heldBack_ = piece.back();
            piece.chop(1);
        }
        scan(piece);
    }

    void finish()
    {
        if (!heldBack_.isNull())
            scan(QStringView(&heldBack_, 1));
        endRow();
    }

private:
    void scan(QStringView text)
    {
        const qsizetype size = text.size();
        qsizetype i = 0;
        while (i < size) {
            if (quoted_) {
                const qsizetype quote = text.indexOf(kQuote, i);
                if (quote < 0) {
                    field_.append(text.sliced(i));
                    break;
                }
                field_.append(text.sliced(i, quote - i));
                if (quote + 1 < size && text[quote + 1] == kQuote) {
                    field_.append(kQuote);
                    i = quote + 2;
                } else {
                    quoted_ = false;
                    i = quote + 1;
                }
                continue;
            }
            const QChar c = text[i];
            if (c == kQuote) {
                quoted_ = true;
                begun_ = true;
                ++i;
            } else if (c == kComma) {
                endField();
                begun_ = true;
                ++i;
            } else if (c == kLf || c == kCr) {
                i += c == kCr && i + 1 < size && text[i + 1] == kLf ? 2 : 1;
                endRow();
            } else {
                qsizetype runEnd = i + 1;
                while (runEnd < size && !endsUnquotedRun(text[runEnd]))
                    ++runEnd;
                field_.append(text.sliced(i, runEnd - i));
                begun_ = true;
                i = runEnd;
            }
        }
    }

    void endField()
    {
        // An exact copy, so the buffer keeps its capacity for the next field.
        row_.append(field_.isEmpty() ? QString() : QString(field_.constData(), field_.size()));
        field_.resize(0);
    }

    void endRow()
    {
        if (!begun_ && field_.isEmpty())
            return;
        endField();
        const qsizetype width = row_.size();
        sink_(std::move(row_));
        row_ = QStringList();
        row_.reserve(width);
        begun_ = false;
    }

    const RowSink& sink_;
    QString field_;
    QStringList row_;
    QChar heldBack_;
    bool quoted_ = false;
    bool begun_ = false;
};

void openCsv(QFile& file, const ReadLimits& limits)
{
    const QString path = file.fileName();
    if (!file.open(QIODevice::ReadOnly))
        throw GridReadError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    if (file.size() > limits.maxCsvFileBytes) {
        throw GridReadError(QStringLiteral("%1 is larger than %2 MiB, more than a CSV file may be.")
                                .arg(QFileInfo(path).fileName())
                                .arg(limits.maxCsvFileBytes >> 20));
    }
}

}  // namespace

Grid CsvReader::parseCsv(QStringView text, const ReadLimits& limits)
{
    GridBuilder grid(limits.maxCells);
    forEachRow(text, [&grid](QStringList&& row) { grid.add(std::move(row)); });
    return grid.take();
}

void CsvReader::forEachRow(QStringView text, const RowSink& sink)
{
    CsvScanner scanner(sink);
    scanner.feed(text);
    scanner.finish();
}

void CsvReader::forEachFileRow(const QString& path, const RowSink& sink, const ReadLimits& limits)
{
    QFile file(path);
    openCsv(file, limits);
    CsvScanner scanner(sink);
    StrictUtf8Decoder decoder;
    QByteArray bytes;
    QString text;
    while (!file.atEnd()) {
        bytes.resize(kFileChunkBytes);
        const qint64 got = file.read(bytes.data(), bytes.size());
        if (got < 0)
            throw GridReadError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
        bytes.resize(got);
        if (!decoder.decode(bytes, text))
            throwNotUtf8();
        scanner.feed(text);
    }
    if (!decoder.finish())
        throwNotUtf8();
    scanner.finish();
}

QString CsvReader::readText(const QString& path, const ReadLimits& limits)
{
    QFile file(path);
    openCsv(file, limits);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw GridReadError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return decodeUtf8(bytes);
}

QString CsvReader::decodeUtf8(QByteArrayView bytes)
{
    // Stateless, so that a sequence cut off at the very end counts as an error too.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throwNotUtf8();
    return text;
}

}  // namespace virav
