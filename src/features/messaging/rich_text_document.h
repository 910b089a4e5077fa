#pragma once

#include <QString>
#include <QTextFormat>

#include <memory>

class QTextBlock;
class QTextBlockFormat;
class QTextCharFormat;
class QTextCursor;
class QTextDocument;

namespace virav {

// A letter body in the rich editor: the stored list of insert operations opened as a
// QTextDocument, and the document stored again. Bold, italic, underline, sizes, headers, lists
// (check lists too), alignment, code blocks, quotes and links are shown; every other attribute and
// every embedded object is carried in the formats unseen, so a body written on another PC comes
// back from here as it went in.
class RichTextDocument {
public:
    RichTextDocument() = delete;

    // The format properties that carry what the editor does not show.
    static constexpr int kRunAttributes = QTextFormat::UserProperty + 1;   // char format: the run's JSON object
    static constexpr int kLineAttributes = QTextFormat::UserProperty + 2;  // block format: the line's JSON object
    static constexpr int kEmbed = QTextFormat::UserProperty + 3;           // char format: the embed's JSON value
    static constexpr int kEmbedObjectType = QTextFormat::UserObject + 1;
    static constexpr int kCodeBlock = QTextFormat::UserProperty + 4;  // block format: a line of a code block

    // A blank or missing body gives an empty document; a rich body its operations; a plain body
    // (or operations that cannot be read) the whole text as it stands.
    static std::unique_ptr<QTextDocument> fromBody(const QString& body);
    static void load(QTextDocument& document, const QString& body);

    // The document as the JSON text of its operations: the rich stored form.
    static QString encode(const QTextDocument& document);

    // Makes every line of the cursor's selection a header of that level (0: an ordinary line);
    // its runs take the header's size and weight and keep their own formatting.
    static void setHeading(QTextCursor& cursor, int level);
    // Makes every line of the cursor's selection a line of a code block, or of a quote, or an
    // ordinary line again.
    static void setCodeBlock(QTextCursor& cursor, bool on);
    static void setQuote(QTextCursor& cursor, bool on);
    static bool isCodeBlock(const QTextBlockFormat& format);
    static bool isQuote(const QTextBlockFormat& format);
    // Makes every line of the cursor's selection an unticked item of a check list, or takes the
    // lines out of their list.
    static void setCheckList(QTextCursor& cursor, bool on);
    // Links the selection to the address; an empty address removes the link.
    static void setLink(QTextCursor& cursor, const QString& address);

    // The format of unformatted text on the block's line: what clearing the formatting leaves.
    static QTextCharFormat plainFormat(const QTextBlock& block);
    // The size a run on the block's line prints at with the named size ("small", "large",
    // "huge"; empty: the line's own).
    static double namedSize(const QString& name, const QTextBlock& block);

    // True when the document holds no text but blanks and no embedded object: a letter that is
    // only empty lines or formatting is empty.
    static bool isBlank(const QTextDocument& document);
};

}  // namespace virav
