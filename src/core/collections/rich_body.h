#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace virav {

// How one run of letter text is printed.
struct RichTextStyle {
    double sizePt = 11;
    bool bold = false;
    bool italic = false;
    bool underline = false;

    bool operator==(const RichTextStyle&) const = default;
};

// One piece of a printed paragraph: its text (no line breaks) and its style.
struct RichRun {
    QString text;
    RichTextStyle style;

    bool operator==(const RichRun&) const = default;
};

enum class RichAlign { Left, Center, Right, Justify };

// One printed line of a body. A paragraph without runs is a vertical gap of spaceBelowPt.
struct RichParagraph {
    std::vector<RichRun> runs;
    RichAlign align = RichAlign::Left;
    double leftIndentPt = 0;
    double spaceBelowPt = 0;

    QString text() const;
    bool operator==(const RichParagraph&) const = default;
};

// A template body in either stored form: the rich editor's document (the JSON text of a list of
// insert operations) or plain text. Only a trimmed text that starts with "[" and decodes to a JSON
// list is rich; anything else, broken JSON included, is plain.
class RichBody {
public:
    RichBody() = delete;

    // Type sizes outside this range are brought into it: a stored size of 0 or 500 still prints.
    static constexpr double kMinSizePt = 1;
    static constexpr double kMaxSizePt = 72;

    using Transform = std::function<QString(const QString&)>;

    // The operations of a rich body, or none for a plain one.
    static std::optional<QJsonArray> parseOps(const QString& body);

    // A rich body's texts joined in order and trimmed (embedded content adds nothing, line breaks
    // inside the texts stay); a plain body unchanged, blanks around it included.
    static QString plainText(const QString& body);

    // The printed paragraphs of a body, each run's text passed through the transform (the
    // placeholder merge). A placeholder whose characters were formatted in pieces is gathered into
    // the run where it starts first, so it is filled in like one typed in a single run.
    static std::vector<RichParagraph> toParagraphs(const QString& body, const Transform& transform);

    // The style of a run with these attributes on a line with this header level.
    static RichTextStyle style(const QJsonObject& attributes, std::optional<int> headerLevel);
};

}  // namespace virav
