/*
 * Converts between a stored letter body, which is a JSON list of insert operations with optional
 * attributes, and a QTextDocument the editor works on. It also provides the line and link edits
 * that editor needs. Loading feeds each operation to RichDocumentLoader, which buffers a line's
 * pieces until its newline operation brings the line attributes. A body that cannot be parsed as
 * operations becomes one plain run. Each run and block keeps its original attributes as compact
 * JSON in a format property; encoding reads them back, overwrites only what the visible formatting
 * changed, and RichOpsWriter merges equal neighbouring texts.
 */
#include "features/messaging/rich_text_document.h"

#include "core/collections/rich_body.h"
#include "core/collections/text_trim.h"
#include "core/theme/app_theme.h"
#include "features/common/theme_roles.h"

#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <optional>

namespace virav {
namespace {

// Keys and values of the operation format. insert holds text or an embed; attributes hold run
// attributes on text and line attributes on the newline that ends a line.
const QString kRichInsert = QStringLiteral("insert");
const QString kRichAttributes = QStringLiteral("attributes");
const QString kRichHeader = QStringLiteral("header");
const QString kRichList = QStringLiteral("list");
const QString kRichAlign = QStringLiteral("align");
const QString kRichBold = QStringLiteral("bold");
const QString kRichItalic = QStringLiteral("italic");
const QString kRichUnderline = QStringLiteral("underline");
const QString kRichSize = QStringLiteral("size");
const QString kRichStrike = QStringLiteral("strike");
const QString kRichCode = QStringLiteral("code");
const QString kRichScript = QStringLiteral("script");
const QString kRichIndent = QStringLiteral("indent");
const QString kRichLink = QStringLiteral("link");
const QString kRichCodeBlock = QStringLiteral("code-block");
const QString kRichQuote = QStringLiteral("blockquote");
const QString kRichChecked = QStringLiteral("checked");
const QString kRichUnchecked = QStringLiteral("unchecked");

// Compact JSON for any value. Example: the number 14 is written as [14] and trimmed to 14, and an
// object is written as it is.
QString richCompactJson(const QJsonValue& value)
{
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    // A lone value goes in a list of one, as a JSON document holds only objects and lists.
    const QString wrapped = QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    return wrapped.mid(1, wrapped.size() - 2);
}

// Reverses richCompactJson by wrapping the text in brackets again. Text that does not parse gives
// a null value, which toObject turns into an empty object.
QJsonValue richParseJson(const QString& text)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray("[") + text.toUtf8() + "]");
    return document.isArray() ? document.array().at(0) : QJsonValue();
}

// The editor's named sizes are stored by name, as the editor's own format writes them.
QJsonValue richSizeValue(double size)
{
    // Compares against the point size RichBody::style gives each named size with no header. A
    // match stores the name, and any other size is stored as the number itself.
    for (const QString& name : {QStringLiteral("small"), QStringLiteral("large"), QStringLiteral("huge")}) {
        if (qFuzzyCompare(RichBody::style({{kRichSize, name}}, std::nullopt).sizePt, size))
            return name;
    }
    return size;
}

// Empty when the format lacks the property or when its text is not a JSON object.
QJsonObject richObjectProperty(const QTextFormat& format, int property)
{
    return format.hasProperty(property) ? richParseJson(format.stringProperty(property)).toObject() : QJsonObject();
}

// Only a numeric header counts; a string or missing header means no header. Fractions truncate, so
// 2.7 gives 2.
std::optional<int> richHeaderOf(const QJsonObject& line)
{
    const QJsonValue value = line.value(kRichHeader);
    if (value.isDouble())
        return static_cast<int>(value.toDouble());
    return std::nullopt;
}

QTextCharFormat richCharFormat(const QJsonObject& attributes, std::optional<int> header)
{
    // Weight, italic, underline and size come from RichBody::style, which combines the run's
    // attributes with its line's header. The remaining properties are read straight from the
    // attributes.
    const RichTextStyle style = RichBody::style(attributes, header);
    QTextCharFormat format;
    format.setFontWeight(style.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(style.italic);
    format.setFontUnderline(style.underline);
    format.setFontPointSize(style.sizePt);
    // Shown in the editor though the printed letter ignores them.
    format.setFontStrikeOut(attributes.value(kRichStrike).toBool());
    if (attributes.value(kRichCode).toBool())
        format.setFontFamilies({QFontDatabase::systemFont(QFontDatabase::FixedFont).family()});
    const QString script = attributes.value(kRichScript).toString();
    // A script other than sub or super leaves the normal baseline.
    if (script == u"sub")
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    else if (script == u"super")
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    if (const QString link = attributes.value(kRichLink).toString(); !link.isEmpty()) {
        format.setAnchor(true);
        format.setAnchorHref(link);
        format.setForeground(QColor::fromRgba(AppTheme::light().blue));
    }
    // The attributes are kept verbatim so encode can return unknown keys untouched. A run without
    // attributes carries no property and encodes back without attributes.
    if (!attributes.isEmpty())
        format.setProperty(RichTextDocument::kRunAttributes, richCompactJson(attributes));
    return format;
}

// A line attribute that is on: true, or a value of its own (a code block's language).
bool richLineFlag(const QJsonValue& value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isString())
        return !value.toString().isEmpty();
    // Any other value, such as a number or an object, counts as on; null and a missing key count
    // as off.
    return !value.isNull() && !value.isUndefined();
}

// How a code block and a quote look in the editor; the printed letter shows them as plain lines.
void richApplyLineLook(QTextBlockFormat& block, bool code, bool quote)
{
    const AppTheme& theme = AppTheme::light();
    if (code)
        block.setProperty(RichTextDocument::kCodeBlock, true);
    else
        block.clearProperty(RichTextDocument::kCodeBlock);
    if (quote)
        block.setProperty(QTextFormat::BlockQuoteLevel, 1);
    else
        block.clearProperty(QTextFormat::BlockQuoteLevel);
    // Code lines do not wrap. When both looks are on, the code background wins while the quote
    // margin (Large) wins over the code margin (Small).
    block.setNonBreakableLines(code);
    if (code)
        block.setBackground(QColor::fromRgba(AppTheme::tint(theme.primary, 7)));
    else if (quote)
        block.setBackground(QColor::fromRgba(AppTheme::tint(theme.secondary, 12)));
    else
        block.clearBackground();
    block.setLeftMargin(quote ? space(Space::Large) : code ? space(Space::Small) : 0);
}

// Only checked and unchecked give a marker. Ordered, bullet and unknown kinds get none and differ
// only by list style.
QTextBlockFormat::MarkerType richMarkerOf(const QJsonObject& line)
{
    const QString kind = line.value(kRichList).toString();
    if (kind == kRichChecked)
        return QTextBlockFormat::MarkerType::Checked;
    if (kind == kRichUnchecked)
        return QTextBlockFormat::MarkerType::Unchecked;
    return QTextBlockFormat::MarkerType::NoMarker;
}

Qt::Alignment richAlignmentOf(const QJsonObject& line)
{
    // A missing or unknown alignment falls back to left.
    const QString align = line.value(kRichAlign).toString();
    if (align == u"center")
        return Qt::AlignHCenter;
    if (align == u"right")
        return Qt::AlignRight;
    if (align == u"justify")
        return Qt::AlignJustify;
    return Qt::AlignLeft;
}

QTextListFormat::Style richListStyle(const QString& kind)
{
    // Anything but ordered becomes a disc list, including checked, unchecked and unknown kinds.
    return kind == u"ordered" ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
}

// Fills a document from operations, a line at a time.
class RichDocumentLoader {
public:
    explicit RichDocumentLoader(QTextDocument& document) : cursor_(&document) {}

    // Splits text at newlines. Each non-empty piece is buffered for the current line, and each
    // newline ends that line with this operation's attributes as line attributes. Example:
    // "Hi\nthere" buffers "Hi", ends the line, then buffers "there" for the next one. A non-text
    // insert is buffered as an embed, and an operation without an insert is skipped.
    void add(const QJsonObject& op)
    {
        const QJsonValue insert = op.value(kRichInsert);
        const QJsonObject attributes = op.value(kRichAttributes).toObject();
        if (insert.isString()) {
            const QStringList pieces = insert.toString().split(QLatin1Char('\n'));
            for (qsizetype i = 0; i < pieces.size(); ++i) {
                if (!pieces[i].isEmpty()) {
                    openLine();
                    pending_.push_back({pieces[i], attributes});
                }
                if (i + 1 < pieces.size())
                    endLine(attributes);
            }
            return;
        }
        if (insert.isUndefined())
            return;
        openLine();
        pending_.push_back({std::nullopt, attributes, insert});
    }

    // A last line without its newline operation is written with no line attributes. Nothing is
    // added when the body ended right after a newline.
    void finish()
    {
        if (!pending_.empty())
            endLine({});
    }

private:
    struct Piece {
        // When text is empty, embed holds the embedded value and becomes one object character.
        std::optional<QString> text;  // none: an embed
        QJsonObject attributes;
        QJsonValue embed;
    };

    // The first line uses the document's existing first block, and a new block is added only after
    // a line has ended. So two newlines give two blocks, but a trailing newline adds no empty
    // block.
    void openLine()
    {
        if (lineEnded_) {
            cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
            lineEnded_ = false;
        }
    }

    // The line's attributes decide the header size of its runs, so they are written when the
    // line ends and its attributes are known.
    void endLine(const QJsonObject& line)
    {
        openLine();
        const std::optional<int> header = richHeaderOf(line);
        for (const Piece& piece : pending_) {
            QTextCharFormat format = richCharFormat(piece.attributes, header);
            if (piece.text) {
                cursor_.insertText(*piece.text, format);
                continue;
            }
            // An embed is a single object replacement character whose format carries the embed as
            // JSON, which encode reads back.
            format.setObjectType(RichTextDocument::kEmbedObjectType);
            format.setProperty(RichTextDocument::kEmbed, richCompactJson(piece.embed));
            cursor_.insertText(QString(QChar::ObjectReplacementCharacter), format);
        }
        pending_.clear();

        QTextBlockFormat block;
        block.setAlignment(richAlignmentOf(line));
        block.setHeadingLevel(header.value_or(0));
        // A negative or non-numeric indent becomes 0.
        block.setIndent(std::max(0, line.value(kRichIndent).toInt()));
        richApplyLineLook(block, richLineFlag(line.value(kRichCodeBlock)), richLineFlag(line.value(kRichQuote)));
        if (line.value(kRichList).isString())
            block.setMarker(richMarkerOf(line));
        if (!line.isEmpty())
            block.setProperty(RichTextDocument::kLineAttributes, richCompactJson(line));
        cursor_.setBlockFormat(block);
        // A line joins the previous block's list only when that list has the same style and both
        // lines' stored attributes match exactly. So a checked line next to an unchecked one, or
        // two lines of different indent, start separate lists.
        if (line.value(kRichList).isString()) {
            const QTextListFormat::Style style = richListStyle(line.value(kRichList).toString());
            const QTextBlock previous = cursor_.block().previous();
            if (previous.isValid() && previous.textList() && previous.textList()->format().style() == style &&
                previous.blockFormat().stringProperty(RichTextDocument::kLineAttributes) ==
                    block.stringProperty(RichTextDocument::kLineAttributes))
                previous.textList()->add(cursor_.block());
            else
                cursor_.createList(style);
        }
        // From here, the next content or line end opens a new block.
        lineEnded_ = true;
    }

    QTextCursor cursor_;
    std::vector<Piece> pending_;
    // True after a line has been written, until openLine starts the next block.
    bool lineEnded_ = false;
};

// The run's attributes as stored, with what the editor shows written over them where the user
// changed it.
QJsonObject richRunAttributes(const QTextCharFormat& format, std::optional<int> header)
{
    QJsonObject attributes = richObjectProperty(format, RichTextDocument::kRunAttributes);
    // expected is what the stored attributes would render under this header. A property is written
    // only where the visible format differs from it, so stored keys survive when the user changes
    // nothing.
    const RichTextStyle expected = RichBody::style(attributes, header);
    const auto flag = [&attributes](const QString& key, bool value) {
        if (value)
            attributes.insert(key, true);
        else
            attributes.remove(key);
    };
    // QFont::Bold or heavier counts as bold.
    const bool bold = format.fontWeight() >= QFont::Bold;
    if (bold != expected.bold)
        flag(kRichBold, bold);
    if (format.fontItalic() != expected.italic)
        flag(kRichItalic, format.fontItalic());
    if (format.fontUnderline() != expected.underline)
        flag(kRichUnderline, format.fontUnderline());
    if (format.fontStrikeOut() != attributes.value(kRichStrike).toBool())
        flag(kRichStrike, format.fontStrikeOut());
    // A run counts as code when its font families include the system fixed font, as richCharFormat
    // sets it.
    const bool code =
        format.hasProperty(QTextFormat::FontFamilies) &&
        format.fontFamilies().toStringList().contains(QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    if (code != attributes.value(kRichCode).toBool())
        flag(kRichCode, code);
    const QString script = format.verticalAlignment() == QTextCharFormat::AlignSubScript     ? QStringLiteral("sub")
                           : format.verticalAlignment() == QTextCharFormat::AlignSuperScript ? QStringLiteral("super")
                                                                                             : QString();
    const QString storedScript = attributes.value(kRichScript).toString();
    // A stored script other than sub or super counts as none, so it stays stored while the editor
    // shows normal text.
    const bool storedKnown = storedScript == u"sub" || storedScript == u"super";
    if (script != (storedKnown ? storedScript : QString())) {
        if (script.isEmpty())
            attributes.remove(kRichScript);
        else
            attributes.insert(kRichScript, script);
    }
    const QString link = format.isAnchor() ? format.anchorHref() : QString();
    if (link != attributes.value(kRichLink).toString()) {
        if (link.isEmpty())
            attributes.remove(kRichLink);
        else
            attributes.insert(kRichLink, link);
    }
    // A size of 0 means the format sets none, and it is left alone. A size equal to what a run
    // with no attributes gets under this header drops the key; any other size is stored by name or
    // as a number.
    const double size = format.fontPointSize();
    if (size > 0 && !qFuzzyCompare(size, expected.sizePt)) {
        const RichTextStyle plain = RichBody::style(QJsonObject(), header);
        if (qFuzzyCompare(size, plain.sizePt))
            attributes.remove(kRichSize);
        else
            attributes.insert(kRichSize, richSizeValue(size));
    }
    return attributes;
}

// Follows the same rule for lines: it starts from the stored line attributes and writes heading,
// alignment, indent, code, quote and list only where the block format differs from them.
QJsonObject richLineAttributes(const QTextBlock& block)
{
    const QTextBlockFormat format = block.blockFormat();
    QJsonObject line = richObjectProperty(format, RichTextDocument::kLineAttributes);

    const int heading = format.headingLevel();
    if (heading != richHeaderOf(line).value_or(0)) {
        if (heading > 0)
            line.insert(kRichHeader, heading);
        else
            line.remove(kRichHeader);
    }

    // Only the horizontal part of the alignment is compared; left alignment removes the key.
    const Qt::Alignment align = format.alignment() & Qt::AlignHorizontal_Mask;
    if (align != richAlignmentOf(line)) {
        if (align & Qt::AlignHCenter)
            line.insert(kRichAlign, QStringLiteral("center"));
        else if (align & Qt::AlignRight)
            line.insert(kRichAlign, QStringLiteral("right"));
        else if (align & Qt::AlignJustify)
            line.insert(kRichAlign, QStringLiteral("justify"));
        else
            line.remove(kRichAlign);
    }

    if (format.indent() != std::max(0, line.value(kRichIndent).toInt())) {
        if (format.indent() > 0)
            line.insert(kRichIndent, format.indent());
        else
            line.remove(kRichIndent);
    }

    const auto flag = [&line](const QString& key, bool on) {
        if (on == richLineFlag(line.value(key)))
            return;
        if (on)
            line.insert(key, true);
        else
            line.remove(key);
    };
    flag(kRichCodeBlock, RichTextDocument::isCodeBlock(format));
    flag(kRichQuote, RichTextDocument::isQuote(format));

    const QTextList* list = block.textList();
    const QJsonValue storedKind = line.value(kRichList);
    // A block outside any list loses its list key, whatever was stored.
    if (!list) {
        line.remove(kRichList);
        return line;
    }
    QString kind =
        list->format().style() == QTextListFormat::ListDecimal ? QStringLiteral("ordered") : QStringLiteral("bullet");
    if (format.marker() == QTextBlockFormat::MarkerType::Checked)
        kind = kRichChecked;
    else if (format.marker() == QTextBlockFormat::MarkerType::Unchecked)
        kind = kRichUnchecked;
    // A list kind the editor does not know shows as bullets and stays as stored while it does.
    const QString stored = storedKind.toString();
    const bool storedKnown =
        stored == u"ordered" || stored == u"bullet" || stored == kRichChecked || stored == kRichUnchecked;
    // Example: a stored "toggle" that shows as bullets stays "toggle", but it becomes "ordered" if
    // the user numbers the line.
    const bool keepsUnknown = storedKind.isString() && !storedKnown && kind == u"bullet";
    if (!keepsUnknown && stored != kind)
        line.insert(kRichList, kind);
    return line;
}

// Collects operations, joining neighbouring texts of equal attributes as the editor's own format
// does.
class RichOpsWriter {
public:
    // Empty text adds nothing. Text whose attributes equal those of a preceding text operation is
    // appended to it, so fragments and their newline come out as one operation; embeds never
    // merge.
    void text(const QString& text, const QJsonObject& attributes)
    {
        if (text.isEmpty())
            return;
        if (!ops_.isEmpty()) {
            QJsonObject last = ops_.last().toObject();
            if (last.value(kRichInsert).isString() && last.value(kRichAttributes).toObject() == attributes) {
                last.insert(kRichInsert, last.value(kRichInsert).toString() + text);
                ops_.replace(ops_.size() - 1, last);
                return;
            }
        }
        ops_.append(op(text, attributes));
    }

    void embed(const QJsonValue& value, const QJsonObject& attributes) { ops_.append(op(value, attributes)); }

    QString json() const { return QString::fromUtf8(QJsonDocument(ops_).toJson(QJsonDocument::Compact)); }

private:
    static QJsonObject op(const QJsonValue& insert, const QJsonObject& attributes)
    {
        // The attributes key is left out when empty, as in the editor's own format.
        QJsonObject result{{kRichInsert, insert}};
        if (!attributes.isEmpty())
            result.insert(kRichAttributes, attributes);
        return result;
    }

    QJsonArray ops_;
};

}  // namespace

// The caller owns the returned document.
std::unique_ptr<QTextDocument> RichTextDocument::fromBody(const QString& body)
{
    auto document = std::make_unique<QTextDocument>();
    load(*document, body);
    return document;
}

void RichTextDocument::load(QTextDocument& document, const QString& body)
{
    // Clearing first makes loading replace the content; a blank body leaves the document empty.
    document.clear();
    if (isBlankText(body))
        return;
    const auto ops = RichBody::parseOps(body);
    // A body that parseOps cannot read as operations is shown as one plain run.
    if (!ops) {
        QTextCursor(&document).insertText(body, richCharFormat({}, std::nullopt));
        return;
    }
    RichDocumentLoader loader(document);
    for (const QJsonValue& op : *ops) {
        // Entries that are not objects are skipped.
        if (op.isObject())
            loader.add(op.toObject());
    }
    loader.finish();
}

// Every block, the last one included, ends with a newline operation that carries its line
// attributes. Example: a plain line "Hi" whose run and line attributes are both empty encodes as
// one operation, "Hi\n".
QString RichTextDocument::encode(const QTextDocument& document)
{
    RichOpsWriter writer;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        const QJsonObject line = richLineAttributes(block);
        const std::optional<int> header = richHeaderOf(line);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (format.hasProperty(kEmbed)) {
                // Neighbouring embeds of one format share a fragment: one operation per character.
                const QJsonValue value = richParseJson(format.stringProperty(kEmbed));
                const QJsonObject attributes = richObjectProperty(format, kRunAttributes);
                for (qsizetype i = 0; i < fragment.text().size(); ++i)
                    writer.embed(value, attributes);
                continue;
            }
            writer.text(fragment.text(), richRunAttributes(format, header));
        }
        writer.text(QStringLiteral("\n"), line);
    }
    return writer.json();
}

// Records each non-embed run's attributes under the old header before changing the level, then
// reapplies them under the new header. Explicit run attributes keep their meaning, while the size
// and weight that come with a header follow the new level.
void RichTextDocument::setHeading(QTextCursor& cursor, int level)
{
    QTextDocument& document = *cursor.document();
    QTextBlock block = document.findBlock(cursor.selectionStart());
    const QTextBlock last = document.findBlock(cursor.selectionEnd());
    cursor.beginEditBlock();
    while (block.isValid()) {
        // Each run keeps what it says of itself; only the size and weight that come with the
        // header change.
        const std::optional<int> oldHeader = richHeaderOf(richLineAttributes(block));
        // A level of 0 or below means no header.
        const std::optional<int> newHeader = level > 0 ? std::optional<int>(level) : std::nullopt;
        struct Run {
            int start;
            int length;
            QJsonObject attributes;
        };
        std::vector<Run> runs;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().hasProperty(kEmbed))
                continue;
            runs.push_back(
                {fragment.position(), fragment.length(), richRunAttributes(fragment.charFormat(), oldHeader)});
        }
        QTextCursor blockCursor(block);
        QTextBlockFormat format = block.blockFormat();
        format.setHeadingLevel(level);
        blockCursor.setBlockFormat(format);
        for (const Run& run : runs) {
            QTextCursor runCursor(&document);
            runCursor.setPosition(run.start);
            runCursor.setPosition(run.start + run.length, QTextCursor::KeepAnchor);
            // Positions recorded before the block format changed stay valid, because changing
            // formats does not move text.
            runCursor.setCharFormat(richCharFormat(run.attributes, newHeader));
        }
        QTextCharFormat typing = richCharFormat({}, newHeader);
        blockCursor.movePosition(QTextCursor::EndOfBlock);
        // An empty block (length 1, only its separator) has no run to carry the new format, so the
        // block's char format sets what typing will use.
        if (block.length() <= 1)
            blockCursor.setBlockCharFormat(typing);
        // The loop covers every block from the selection start to the selection end, inclusive.
        if (block == last)
            break;
        block = block.next();
    }
    cursor.endEditBlock();
}

namespace {

// Calls change(format) on the block format of every line of the cursor's selection.
template <class Change>
void richChangeLines(QTextCursor& cursor, Change change)
{
    QTextDocument& document = *cursor.document();
    QTextBlock block = document.findBlock(cursor.selectionStart());
    const QTextBlock last = document.findBlock(cursor.selectionEnd());
    cursor.beginEditBlock();
    while (block.isValid()) {
        QTextBlockFormat format = block.blockFormat();
        change(block, format);
        // Inside the edit block, the whole selection changes as one undo step.
        QTextCursor(block).setBlockFormat(format);
        if (block == last)
            break;
        block = block.next();
    }
    cursor.endEditBlock();
}

}  // namespace

void RichTextDocument::setCodeBlock(QTextCursor& cursor, bool on)
{
    // The quote state of each line is kept; only code changes.
    richChangeLines(
        cursor, [on](const QTextBlock&, QTextBlockFormat& format) { richApplyLineLook(format, on, isQuote(format)); });
}

void RichTextDocument::setQuote(QTextCursor& cursor, bool on)
{
    richChangeLines(cursor, [on](const QTextBlock&, QTextBlockFormat& format) {
        // The code state of each line is kept; only the quote changes.
        richApplyLineLook(format, isCodeBlock(format), on);
    });
}

bool RichTextDocument::isCodeBlock(const QTextBlockFormat& format)
{
    return format.boolProperty(kCodeBlock);
}

bool RichTextDocument::isQuote(const QTextBlockFormat& format)
{
    return format.intProperty(QTextFormat::BlockQuoteLevel) > 0;
}

void RichTextDocument::setCheckList(QTextCursor& cursor, bool on)
{
    cursor.beginEditBlock();
    richChangeLines(cursor, [](const QTextBlock& block, QTextBlockFormat& format) {
        if (QTextList* list = block.textList())
            list->remove(block);
        // An object index of -1 detaches the block from any list object.
        format.setObjectIndex(-1);
        format.setMarker(QTextBlockFormat::MarkerType::NoMarker);
        format.setIndent(0);
    });
    if (on) {
        cursor.createList(QTextListFormat::ListDisc);
        QTextBlockFormat marker;
        marker.setMarker(QTextBlockFormat::MarkerType::Unchecked);
        cursor.mergeBlockFormat(marker);
    }
    cursor.endEditBlock();
}

// Does nothing without a selection. With an address, it merges anchor, href and link colour over
// the selection and leaves other formatting alone.
void RichTextDocument::setLink(QTextCursor& cursor, const QString& address)
{
    if (!cursor.hasSelection())
        return;
    if (!address.isEmpty()) {
        QTextCharFormat link;
        link.setAnchor(true);
        link.setAnchorHref(address);
        link.setForeground(QColor::fromRgba(AppTheme::light().blue));
        cursor.mergeCharFormat(link);
        return;
    }
    // Each piece of the selection keeps its own formatting; only the link goes.
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextDocument& document = *cursor.document();
    cursor.beginEditBlock();
    for (QTextBlock block = document.findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Clipped to the selection, so a link that runs past either end keeps its part
            // outside.
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from >= to || !fragment.charFormat().isAnchor())
                continue;
            QTextCharFormat format = fragment.charFormat();
            format.setAnchor(false);
            format.clearProperty(QTextFormat::AnchorHref);
            // Clearing the foreground removes the link colour together with any other colour the
            // run had.
            format.clearForeground();
            QTextCursor piece(&document);
            piece.setPosition(from);
            piece.setPosition(to, QTextCursor::KeepAnchor);
            piece.setCharFormat(format);
        }
    }
    cursor.endEditBlock();
}

QTextCharFormat RichTextDocument::plainFormat(const QTextBlock& block)
{
    // The format a run with no attributes gets on this block's line, header size and weight
    // included.
    return richCharFormat({}, richHeaderOf(richLineAttributes(block)));
}

double RichTextDocument::namedSize(const QString& name, const QTextBlock& block)
{
    QJsonObject attributes;
    // An empty name gives the plain size under the block's header.
    if (!name.isEmpty())
        attributes.insert(kRichSize, name);
    return RichBody::style(attributes, richHeaderOf(richLineAttributes(block))).sizePt;
}

bool RichTextDocument::isBlank(const QTextDocument& document)
{
    const QString text = document.toPlainText();
    // An embed counts as content, so a document holding only an embed is not blank.
    return !text.contains(QChar::ObjectReplacementCharacter) && isBlankText(text);
}

}  // namespace virav
