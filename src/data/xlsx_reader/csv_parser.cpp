/*
 * Parses CSV text fed in pieces. The parse state lives between feed calls (inside quotes, a quote
 * pending, a row begun, the field and row under way), so a piece may end in the middle of a field
 * or a quoted stretch. scan walks each piece, and appendToField charges every addition against the
 * row byte limit. endField moves the field into the row, and endRow hands the row to the sink.
 * Once maxRows rows are out, done() turns feed and finish into no-ops.
 */
#include "data/xlsx_reader/csv_parser.h"

#include "data/xlsx_reader/row_weight.h"

namespace virav {
namespace {

constexpr QChar kQuote = u'"';
constexpr QChar kComma = u',';
constexpr QChar kCr = u'\r';
constexpr QChar kLf = u'\n';

bool endsUnquotedRun(QChar c)
{
    return c == kQuote || c == kComma || c == kCr || c == kLf;
}

}  // namespace

CsvParser::CsvParser(RowSink sink, const ReadLimits& limits, qint64 maxRows)
    : sink_(std::move(sink)),
      maxRowBytes_(limits.maxRowBytes),
      maxRows_(maxRows)
{}

void CsvParser::feed(QStringView piece)
{
    if (!done())
        scan(piece);
}

void CsvParser::finish()
{
    if (done())
        return;
    // At the end of the text, a pending quote can only have closed the quoting, so it is dropped
    // rather than kept as a literal quote.
    quotePending_ = false;
    endRow();
}

// Runs of ordinary characters are taken whole rather than character by character.
void CsvParser::scan(QStringView text)
{
    const qsizetype size = text.size();
    qsizetype i = 0;
    // The first character of this piece settles a quote that ended the last one: a second quote
    // adds one literal quote and is skipped, and anything else closes the quoting and is scanned
    // from i = 0.
    if (quotePending_ && size > 0) {
        quotePending_ = false;
        if (text[0] == kQuote) {
            appendToField(QStringView(&kQuote, 1));
            i = 1;
        } else {
            quoted_ = false;
        }
    }
    while (i < size && !done()) {
        if (quoted_) {
            const qsizetype quote = text.indexOf(kQuote, i);
            if (quote < 0) {
                appendToField(text.sliced(i));
                break;
            }
            appendToField(text.sliced(i, quote - i));
            if (quote + 1 == size) {
                // The piece ends here: the next one decides.
                quotePending_ = true;
                break;
            }
            if (text[quote + 1] == kQuote) {
                appendToField(QStringView(&kQuote, 1));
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
            // A CR LF cut in two needs nothing: the LF then ends an empty line, which gives no row.
            i += c == kCr && i + 1 < size && text[i + 1] == kLf ? 2 : 1;
            endRow();
        } else {
            qsizetype runEnd = i + 1;
            while (runEnd < size && !endsUnquotedRun(text[runEnd]))
                ++runEnd;
            appendToField(text.sliced(i, runEnd - i));
            begun_ = true;
            i = runEnd;
        }
    }
}

void CsvParser::appendToField(QStringView text)
{
    // The check adds the row's finished cells to the weight the field would have with the new
    // text, so a row is refused before it grows past maxRowBytes_.
    if (rowBytes_ + RowWeight::ofCell(field_.size() + text.size()) > maxRowBytes_)
        throw RowWeight::tooHeavy(QStringLiteral("the CSV text"), maxRowBytes_);
    field_.append(text);
}

void CsvParser::endField()
{
    appendToField({});
    rowBytes_ += RowWeight::ofCell(field_.size());
    // An exact copy, so the buffer keeps its capacity for the next field.
    row_.append(field_.isEmpty() ? QString() : QString(field_.constData(), field_.size()));
    field_.resize(0);
}

void CsvParser::endRow()
{
    // A line with no character, comma or quote gives no row, such as a blank line or the LF left
    // after a CR that ended a piece. A line holding only "," gives two empty fields.
    if (!begun_ && field_.isEmpty())
        return;
    endField();
    const qsizetype width = row_.size();
    ++rows_;
    sink_(std::move(row_));
    // The moved-from list is replaced, and it reserves the width of the row just sent.
    row_ = QStringList();
    row_.reserve(width);
    rowBytes_ = 0;
    begun_ = false;
}

}  // namespace virav
