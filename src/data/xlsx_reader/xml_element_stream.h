#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

#include <pugixml.hpp>

namespace virav {

class PartTextStream;

// Parses one large XML part in bounded memory and hands out every element of one name (a sheet's
// "row", the shared strings' "si"), in document order, nested ones included.
//
// pugixml builds whole document trees, so the part is cut into pieces that each form a well-formed
// fragment: runs of complete sibling elements starting at a wanted one, some 64 KiB at a time.
// A light scanner finds the cut points by tracking tags, comments, CDATA sections and quoted
// attribute values; it does not read the XML itself. Each piece is parsed by pugixml as a
// fragment, and what lies outside the pieces (the document's skeleton: prolog, root, other
// elements) is parsed as a document at the end. Cutting complete elements out of a document keeps
// it well-formed and keeps a broken one broken, so every fault is still reported, only later.
//
// A document type declaration is refused outright: workbook parts never have one, and refusing it
// means no entity of a DTD is ever expanded and nothing external is ever loaded.
class XmlElementStream {
public:
    using ElementHandler = std::function<void(pugi::xml_node element)>;

    XmlElementStream(QByteArray elementName, QString partName, ElementHandler handler);

    // Feeds the next piece of UTF-8 text. Throws GridReadError on broken XML, and passes on what
    // the handler throws.
    void feed(QByteArrayView utf8);
    // Ends the text; throws GridReadError when the document is incomplete or broken.
    void finish();

    // Feeds a whole part through a stream.
    static void parse(PartTextStream& part, QByteArray elementName, const ElementHandler& handler);

private:
    enum class Markup { Unknown, StartTag, EndTag, Comment, CData, Instruction };

    // Handles every complete markup of the buffer; gives how many bytes were used.
    qsizetype scan(QByteArrayView buffer);
    qsizetype markupEnd(QByteArrayView buffer, qsizetype start);
    void onStartTag(QByteArrayView buffer, qsizetype start, qsizetype end);
    void onEndTag(QByteArrayView buffer, qsizetype start, qsizetype end);
    void switchTo(QByteArray* sink, QByteArrayView buffer, qsizetype at);
    void flushBatch(QByteArrayView buffer, qsizetype at);
    void parseInPlace(QByteArray& text, unsigned options);
    void visitWanted();
    [[noreturn]] void throwMalformed(const QString& reason) const;

    QByteArray elementName_;
    QString partName_;
    ElementHandler handler_;
    pugi::xml_document document_;

    // Bytes of a markup cut off at the end of the last piece, with how far its end was searched.
    QByteArray pending_;
    Markup pendingKind_ = Markup::Unknown;
    qsizetype resumeAt_ = 0;
    char quote_ = 0;

    int depth_ = 0;
    bool rootSeen_ = false;
    bool inBatch_ = false;
    // No wanted element nested in another or below a sibling: the batch's top level holds them all.
    bool batchIsFlat_ = true;
    int batchDepth_ = 0;
    QByteArray batch_;
    QByteArray skeleton_;
    // Bytes from spanStart_ of the current buffer on belong to *sink_ but are not copied yet.
    QByteArray* sink_ = &skeleton_;
    qsizetype spanStart_ = 0;
};

}  // namespace virav
