/*
 * Converts a stored template body, either rich-editor JSON operations or plain text, into
 * printable paragraphs or into plain text. toParagraphs splits each insert operation's text at
 * line breaks and feeds the pieces to a RichLineBuilder. The builder collects runs until a break,
 * then applies that break's line attributes (header, list, align) to the whole line. Before each
 * run goes through the transform, placeholders split across differently formatted runs are
 * gathered into one run. style maps a header level and run attributes to a clamped point size and
 * bold, italic and underline flags.
 */
#include "core/collections/rich_body.h"

#include "core/collections/text_trim.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace virav {
namespace {

// Spacing in points: an empty line becomes a gap of this height, headers and other lines get their
// own space below, and list lines are indented.
constexpr double kEmptyLineGapPt = 6;
constexpr double kHeaderSpaceBelowPt = 6;
constexpr double kLineSpaceBelowPt = 4;
constexpr double kListIndentPt = 14;

// A run held until its line ends, because the line's attributes arrive only with the line break.
struct PendingRichRun {
    QString text;
    QJsonObject attributes;
};

// Reads a header level from a number or a numeric string: 2.7 truncates to 2, "2" gives 2, and any
// other value means no header.
std::optional<int> richHeaderLevel(const QJsonValue& value)
{
    if (value.isDouble())
        return static_cast<int>(value.toDouble());
    if (value.isString()) {
        bool ok = false;
        const int level = value.toString().toInt(&ok);
        if (ok)
            return level;
    }
    return std::nullopt;
}

// Any align value other than the three listed, absent included, falls back to Left.
RichAlign richAlignment(const QJsonValue& value)
{
    const QString align = value.toString();
    if (align == u"center")
        return RichAlign::Center;
    if (align == u"right")
        return RichAlign::Right;
    if (align == u"justify")
        return RichAlign::Justify;
    return RichAlign::Left;
}

// Moves the characters of a placeholder that spans several runs into the run where it starts, so
// that the transform sees it whole. Only a span the transform changes moves: an ordinary "<" in
// the text stays where it was typed.
void gatherSplitPlaceholders(std::vector<PendingRichRun>& runs, const RichBody::Transform& transform)
{
    // Only the last '<' in a run, with no '>' after it, can start a split placeholder. For runs
    // "Dear <Cus" and "tomer Name>", i is 0 and the candidate starts as "<Cus".
    for (std::size_t i = 0; i + 1 < runs.size(); ++i) {
        const qsizetype open = runs[i].text.lastIndexOf(QLatin1Char('<'));
        if (open < 0 || runs[i].text.indexOf(QLatin1Char('>'), open) >= 0)
            continue;
        QString candidate = runs[i].text.mid(open);
        for (std::size_t j = i + 1; j < runs.size(); ++j) {
            const QString& next = runs[j].text;
            const qsizetype close = next.indexOf(QLatin1Char('>'));
            const qsizetype reopen = next.indexOf(QLatin1Char('<'));
            // A new '<' before any '>' means the open one is not a placeholder, so the search for
            // run i stops.
            if (reopen >= 0 && (close < 0 || reopen < close))
                break;
            if (close < 0) {
                // A run with no '>' lies wholly inside the candidate, so the search goes on to the
                // next run.
                candidate += next;
                continue;
            }
            candidate += next.left(close + 1);
            // Runs merge only when the transform changes the candidate, which means it is a known
            // placeholder.
            if (transform(candidate) == candidate)
                break;
            // Appends only what run i lacks. For "Dear <Cus" (size 9, open 5), mid(4) of
            // "<Customer Name>" is "tomer Name>", giving "Dear <Customer Name>" in run i's style.
            runs[i].text += candidate.mid(runs[i].text.size() - open);
            // Runs wholly inside the placeholder are emptied here and removed below; the closing
            // run keeps whatever text follows its '>'.
            for (std::size_t k = i + 1; k < j; ++k)
                runs[k].text.clear();
            runs[j].text.remove(0, close + 1);
            break;
        }
    }
    // Empty runs are erased only after the loop, so the indices stay valid while it runs.
    std::erase_if(runs, [](const PendingRichRun& run) { return run.text.isEmpty(); });
}

// Turns pending runs into one RichParagraph at each line break. The ordered counter carries across
// lines, so consecutive ordered items are numbered 1, 2, 3.
class RichLineBuilder {
public:
    explicit RichLineBuilder(const RichBody::Transform& transform) : transform_(transform) {}

    void addRun(const QString& text, const QJsonObject& attributes) { pending_.push_back({text, attributes}); }

    void endLine(const QJsonObject& lineAttributes)
    {
        const std::optional<int> header = richHeaderLevel(lineAttributes.value(QStringLiteral("header")));
        const QJsonValue list = lineAttributes.value(QStringLiteral("list"));
        const bool hasList = list.isString();
        // A blank line with no header or list becomes a spacer paragraph with no runs.
        if (pending_.empty() && !header && !hasList) {
            RichParagraph gap;
            gap.spaceBelowPt = kEmptyLineGapPt;
            paragraphs_.push_back(std::move(gap));
            return;
        }
        RichParagraph paragraph;
        paragraph.align = richAlignment(lineAttributes.value(QStringLiteral("align")));
        paragraph.leftIndentPt = hasList ? kListIndentPt : 0;
        paragraph.spaceBelowPt = header ? kHeaderSpaceBelowPt : kLineSpaceBelowPt;
        QString marker;
        // Any line that is not an ordered item resets the numbering, so an ordered list broken by
        // another line starts again at 1.
        if (list.toString() == u"bullet") {
            orderedCounter_ = 0;
            marker = QStringLiteral("\u2022  ");
        } else if (list.toString() == u"ordered") {
            ++orderedCounter_;
            marker = QStringLiteral("%1.  ").arg(orderedCounter_);
        } else {
            orderedCounter_ = 0;
        }
        if (!marker.isEmpty())
            paragraph.runs.push_back({marker, RichBody::style({}, header)});
        // This must happen before the transform, or placeholders split across runs would never be
        // filled in.
        gatherSplitPlaceholders(pending_, transform_);
        for (const PendingRichRun& run : pending_)
            paragraph.runs.push_back({transform_(run.text), RichBody::style(run.attributes, header)});
        paragraphs_.push_back(std::move(paragraph));
        pending_.clear();
    }

    bool hasPending() const { return !pending_.empty(); }

    std::vector<RichParagraph> take()
    {
        // An empty body still yields one empty paragraph, so the result is never an empty list.
        if (paragraphs_.empty())
            paragraphs_.push_back({});
        return std::move(paragraphs_);
    }

private:
    // Only a reference is held: the transform must outlive the builder, as toParagraphs's
    // parameter does.
    const RichBody::Transform& transform_;
    std::vector<PendingRichRun> pending_;
    std::vector<RichParagraph> paragraphs_;
    int orderedCounter_ = 0;
};

}  // namespace

// Joins the run texts with no separator; a list marker is a run, so it is included.
QString RichParagraph::text() const
{
    QString joined;
    for (const RichRun& run : runs)
        joined += run.text;
    return joined;
}

std::optional<QJsonArray> RichBody::parseOps(const QString& body)
{
    const QString trimmed = trimText(body);
    // A quick check, so that text not starting with '[' is never parsed as JSON.
    if (!trimmed.startsWith(QLatin1Char('[')))
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    return document.array();
}

QString RichBody::plainText(const QString& body)
{
    const auto ops = parseOps(body);
    // A plain body is returned untouched, surrounding blanks included.
    if (!ops)
        return body;
    QString text;
    for (const QJsonValue& op : *ops) {
        const QJsonValue insert = op.toObject().value(QStringLiteral("insert"));
        // Inserts that are not strings, such as embedded content, add nothing.
        if (insert.isString())
            text += insert.toString();
    }
    return trimText(text);
}

std::vector<RichParagraph> RichBody::toParagraphs(const QString& body, const Transform& transform)
{
    QJsonArray ops;
    // A plain body becomes a single insert ending in a line break, so it follows the same line
    // path as rich text, with no attributes.
    if (const auto parsed = parseOps(body))
        ops = *parsed;
    else
        ops.append(QJsonObject{{QStringLiteral("insert"), body + QLatin1Char('\n')}});

    RichLineBuilder builder(transform);
    for (const QJsonValue& value : std::as_const(ops)) {
        if (!value.isObject())
            continue;
        const QJsonObject op = value.toObject();
        const QJsonValue insert = op.value(QStringLiteral("insert"));
        if (!insert.isString())
            continue;
        const QJsonObject attributes = op.value(QStringLiteral("attributes")).toObject();
        // "a\nb" splits into "a" and "b". The break between them closes line "a" using the
        // attributes of the op that holds the break.
        const QStringList pieces = insert.toString().split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            if (!pieces[i].isEmpty())
                builder.addRun(pieces[i], attributes);
            if (i + 1 < pieces.size())
                builder.endLine(attributes);
        }
    }
    // Text after the last break still forms a line, with no line attributes.
    if (builder.hasPending())
        builder.endLine({});
    return builder.take();
}

RichTextStyle RichBody::style(const QJsonObject& attributes, std::optional<int> headerLevel)
{
    RichTextStyle result;
    // Default size by header level: 1 gives 18, 2 gives 15, 3 gives 13, and no header or any other
    // level gives 11.
    switch (headerLevel.value_or(0)) {
    case 1:
        result.sizePt = 18;
        break;
    case 2:
        result.sizePt = 15;
        break;
    case 3:
        result.sizePt = 13;
        break;
    default:
        result.sizePt = 11;
    }
    // An explicit size overrides the header size. It may be a number, a named size, or a numeric
    // string: " 12 " gives 12.
    const QJsonValue size = attributes.value(QStringLiteral("size"));
    if (size.isDouble()) {
        result.sizePt = size.toDouble();
    } else if (size.isString()) {
        const QString text = size.toString();
        if (text == u"small") {
            result.sizePt = 9;
        } else if (text == u"large") {
            result.sizePt = 15;
        } else if (text == u"huge") {
            result.sizePt = 20;
        } else {
            bool ok = false;
            const double number = text.trimmed().toDouble(&ok);
            if (ok)
                result.sizePt = number;
        }
    }
    // NaN compares false both ways: it falls to the smallest size rather than through the clamp.
    result.sizePt = result.sizePt >= kMinSizePt ? std::min(result.sizePt, kMaxSizePt) : kMinSizePt;
    // A header line is always bold, whatever its bold attribute says.
    result.bold = attributes.value(QStringLiteral("bold")).toBool() || headerLevel.has_value();
    result.italic = attributes.value(QStringLiteral("italic")).toBool();
    result.underline = attributes.value(QStringLiteral("underline")).toBool();
    return result;
}

}  // namespace virav
