#pragma once

#include "data/xlsx_reader/plain_markup_scanner.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

struct XML_ParserStruct;

namespace virav {

class CoreShare;
class PartTextStream;

// Receives the content of one workbook part as the parser reads it, in document order. Elements of
// the spreadsheet namespace, or of none, arrive under their local name whatever prefix the part
// gives them ("x:row" as "row"); every other element arrives with a null name. Depth is 1 for the
// root element. Text comes in pieces, entities resolved and CDATA sections included, each piece
// with the depth of the element it lies in.
class XmlPartHandler {
public:
    virtual ~XmlPartHandler() = default;

    // attributes: name and value in turns, ending in a null name. An attribute without a prefix
    // has its plain name; one in a namespace never equals a plain name.
    virtual void startElement(int depth, const char* name, const char* const* attributes) = 0;
    virtual void endElement(int depth) = 0;
    virtual void text(int depth, const char* utf8, int size) = 0;

    // The parser ends the part after the current element, the rest unread and unchecked.
    void stopReading() { stopRequested_ = true; }
    bool stopRequested() const { return stopRequested_; }

private:
    bool stopRequested_ = false;
};

// Parses one workbook part, fed in pieces of UTF-8, with expat: streaming, so memory does not grow
// with the part, and strict, so anything that is not well-formed XML with well-formed namespaces
// (a NUL byte, a control character, a broken tag) fails the whole part. A document type
// declaration is refused outright: workbook parts never have one, and refusing it means no entity
// is ever expanded and nothing external is ever loaded. So that a hostile part cannot make the
// parser itself hold much, elements may nest at most kMaxDepth deep, and a tag, comment or
// instruction still unfinished after kMaxMarkupBytes fails the part (checked after each piece).
//
// Expat reads the prolog and the root's start tag; what follows is read by a PlainMarkupScanner
// for as long as it is plain, which it nearly always is, and by expat from the first thing that is
// not. Expat then starts again on the prolog and root it read before and the start tags of the
// elements still open, then reads on from where the scanner stopped: its errors give the line and
// column in the part as written.
class XmlPartParser {
public:
    static constexpr int kMaxDepth = 256;
    static constexpr qsizetype kMaxMarkupBytes = qsizetype(8) << 20;

    // ExpatOnly reads the whole part with expat, to check the faster reading against.
    enum class Reading { PlainFirst, ExpatOnly };

    XmlPartParser(QString partName, XmlPartHandler& handler, Reading reading = Reading::PlainFirst);
    ~XmlPartParser();
    XmlPartParser(const XmlPartParser&) = delete;
    XmlPartParser& operator=(const XmlPartParser&) = delete;

    // Feeds the next piece. Throws GridReadError on broken XML, and passes on what the handler
    // throws. After the handler asked to stop, the rest is ignored.
    void feed(QByteArrayView utf8);
    // Ends the part; throws GridReadError when it is incomplete.
    void finish();

    // The bytes of the part the scanner has read so far, the rest having gone to expat.
    qint64 scannedBytes() const { return scannedBytes_; }

    // Feeds a whole part through a stream, or as much of it as the handler wants. Inflating and
    // parsing each take turns of the share, when one is given.
    static void parse(PartTextStream& part, XmlPartHandler& handler, CoreShare* share = nullptr);

private:
    struct ParserFree {
        void operator()(XML_ParserStruct* parser) const;
    };
    using ExpatParser = std::unique_ptr<XML_ParserStruct, ParserFree>;
    // Where expat's positions stand against the part's, once it reads on after the scanner.
    struct Resumed {
        unsigned long expatLine;
        unsigned long expatColumn;
        unsigned long line;
        unsigned long column;
        qint64 lineBreaks;
    };
    friend struct XmlPartCallbacks;
    friend class PlainEvents;

    ExpatParser createParser();
    void startElement(const char* name, const char* const* attributes);
    void endElement();
    void text(const char* utf8, int size);
    // Called at the root's start tag: hands what follows it to the scanner, if it can.
    void passRootToScanner();
    // After expat stopped at the root: gives the scanner what follows its start tag.
    void passToScanner(QByteArrayView piece, qint64 pieceBegin);
    void feedScanner(QByteArrayView utf8);
    void resumeExpat(QByteArrayView rest);
    void check(int status);
    void abort(std::exception_ptr error);
    [[noreturn]] void throwMalformed(const QString& reason) const;

    QString partName_;
    XmlPartHandler& handler_;
    ExpatParser parser_;  // null while the scanner reads
    std::exception_ptr error_;
    int depth_ = 0;
    qsizetype bytesSinceEvent_ = 0;
    bool ended_ = false;

    // The part's first bytes, up to the end of the root's start tag once it is found.
    QByteArray head_;
    qint64 bytesFed_ = 0;
    RootNamespaces rootNamespaces_;
    bool rootSeen_ = false;
    std::optional<PlainMarkupScanner> scanner_;
    qint64 scannerFrom_ = 0;
    qint64 scannedBytes_ = 0;
    bool replaying_ = false;
    std::optional<Resumed> resumed_;
};

}  // namespace virav
