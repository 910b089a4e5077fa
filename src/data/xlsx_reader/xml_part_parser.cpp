#include "data/xlsx_reader/xml_part_parser.h"

#include "data/xlsx_reader/core_share.h"
#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/part_text_stream.h"
#include "data/xlsx_reader/read_ahead.h"
#include "data/xlsx_reader/read_limits.h"

#include <cstring>
#include <utility>

#include <expat.h>

namespace virav {
namespace {

// Expat joins a namespace and a local name with this; it is no XML character, so it can be in
// neither.
constexpr char kSeparator = PlainMarkupScanner::kSeparator;

// The scanner takes over only from a root that starts within this many bytes of the part.
constexpr qsizetype kMaxHeadBytes = 64 * 1024;

// Inflated pieces waiting to be parsed.
constexpr std::size_t kPiecesAhead = 4;

// The spreadsheet namespace with the separator after it: transitional, as nearly every program
// writes it, and strict.
constexpr char kTransitional[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main\x01";
constexpr char kStrict[] = "http://purl.oclc.org/ooxml/spreadsheetml/main\x01";

template <std::size_t N>
const char* afterPrefix(const char* name, const char (&prefix)[N])
{
    return std::strncmp(name, prefix, N - 1) == 0 ? name + N - 1 : nullptr;
}

// The local name of an element in the spreadsheet namespace or in none; null for any other.
const char* localName(const char* name)
{
    if (const char* local = afterPrefix(name, kTransitional))
        return local;
    if (const char* local = afterPrefix(name, kStrict))
        return local;
    return std::strchr(name, kSeparator) ? nullptr : name;
}

}  // namespace

// Expat is C: nothing may be thrown through it. A failure inside a handler is kept, the parser
// stopped, and the failure thrown again once expat has returned. While expat reads again what the
// scanner has already handed on, only the depth is kept.
struct XmlPartCallbacks {
    static void XMLCALL start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = *static_cast<XmlPartParser*>(data);
        self.bytesSinceEvent_ = 0;
        if (self.error_ || self.ended_)
            return;
        if (self.replaying_) {
            ++self.depth_;
            return;
        }
        try {
            self.startElement(name, attributes);
            if (self.depth_ == 1 && !self.rootSeen_)
                self.passRootToScanner();
        } catch (...) {
            self.abort(std::current_exception());
        }
    }

    static void XMLCALL end(void* data, const XML_Char*)
    {
        auto& self = *static_cast<XmlPartParser*>(data);
        self.bytesSinceEvent_ = 0;
        if (self.error_ || self.ended_)
            return;
        if (self.replaying_) {
            --self.depth_;
            return;
        }
        try {
            self.endElement();
        } catch (...) {
            self.abort(std::current_exception());
            return;
        }
        if (self.handler_.stopRequested()) {
            self.ended_ = true;
            XML_StopParser(self.parser_.get(), XML_FALSE);
        }
    }

    static void XMLCALL text(void* data, const XML_Char* utf8, int size)
    {
        auto& self = *static_cast<XmlPartParser*>(data);
        self.bytesSinceEvent_ = 0;
        if (self.error_ || self.ended_ || self.replaying_)
            return;
        try {
            self.text(utf8, size);
        } catch (...) {
            self.abort(std::current_exception());
        }
    }

    // Called before the start of the element that makes the declaration.
    static void XMLCALL namespaceStart(void* data, const XML_Char* prefix, const XML_Char* uri)
    {
        auto& self = *static_cast<XmlPartParser*>(data);
        if (self.depth_ != 0 || self.rootSeen_ || self.replaying_)
            return;
        try {
            const QByteArray bound(uri ? uri : "");
            if (prefix)
                self.rootNamespaces_.prefixes.emplace_back(QByteArray(prefix), bound);
            else
                self.rootNamespaces_.defaultUri = bound;
        } catch (...) {
            self.abort(std::current_exception());
        }
    }

    static void XMLCALL documentType(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        auto& self = *static_cast<XmlPartParser*>(data);
        self.abort(std::make_exception_ptr(
            GridReadError(QStringLiteral("The workbook part %1 declares a document type, which workbooks never do; "
                                         "the file is refused as unsafe.")
                              .arg(self.partName_))));
    }
};

// Hands what the scanner reads to the handler as expat's callbacks would.
class PlainEvents : public PlainMarkupScanner::Events {
public:
    explicit PlainEvents(XmlPartParser& parser) : parser_(parser) {}

    void start(const char* name, const char* const* attributes) override { parser_.startElement(name, attributes); }
    void end() override { parser_.endElement(); }
    void text(const char* utf8, int size) override { parser_.text(utf8, size); }
    bool stopped() const override { return parser_.handler_.stopRequested(); }

private:
    XmlPartParser& parser_;
};

void XmlPartParser::ParserFree::operator()(XML_ParserStruct* parser) const
{
    XML_ParserFree(parser);
}

XmlPartParser::XmlPartParser(QString partName, XmlPartHandler& handler, Reading reading)
    : partName_(std::move(partName)),
      handler_(handler),
      parser_(createParser()),
      rootSeen_(reading == Reading::ExpatOnly)
{}

XmlPartParser::~XmlPartParser() = default;

XmlPartParser::ExpatParser XmlPartParser::createParser()
{
    ExpatParser created(XML_ParserCreateNS("UTF-8", kSeparator));
    if (!created)
        throw std::bad_alloc();
    XML_Parser parser = created.get();
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, XmlPartCallbacks::start, XmlPartCallbacks::end);
    XML_SetCharacterDataHandler(parser, XmlPartCallbacks::text);
    XML_SetStartNamespaceDeclHandler(parser, XmlPartCallbacks::namespaceStart);
    XML_SetStartDoctypeDeclHandler(parser, XmlPartCallbacks::documentType);
    return created;
}

void XmlPartParser::startElement(const char* name, const char* const* attributes)
{
    if (++depth_ > kMaxDepth)
        throwMalformed(QStringLiteral("elements nested more than %1 deep").arg(kMaxDepth));
    handler_.startElement(depth_, localName(name), attributes);
}

void XmlPartParser::endElement()
{
    handler_.endElement(depth_--);
}

void XmlPartParser::text(const char* utf8, int size)
{
    handler_.text(depth_, utf8, size);
}

void XmlPartParser::passRootToScanner()
{
    rootSeen_ = true;
    const XML_Parser parser = parser_.get();
    const qint64 tagBegin = XML_GetCurrentByteIndex(parser);
    const qint64 tagEnd = tagBegin + XML_GetCurrentByteCount(parser);
    // An empty root (its end event is still to come) or one past the kept head stays with expat;
    // so does a part expat reads as UTF-16, which it does whatever it is told when the part begins
    // with "<" and a NUL byte. Such a part has a NUL byte before the root's tag ends, a UTF-8 one
    // none.
    if (tagBegin < 0 || tagEnd > head_.size() || tagEnd - tagBegin < 3 || head_.at(tagBegin) != '<' ||
        head_.at(tagEnd - 1) != '>' || head_.at(tagEnd - 2) == '/' ||
        QByteArrayView(head_).first(tagEnd).contains('\0')) {
        head_.clear();
        return;
    }
    qint64 nameEnd = tagBegin + 1;
    while (nameEnd < tagEnd && !std::strchr(" \t\r\n/>", head_.at(nameEnd)))
        ++nameEnd;
    scanner_.emplace(head_.mid(tagBegin + 1, nameEnd - tagBegin - 1), std::move(rootNamespaces_));
    scannerFrom_ = tagEnd;
    XML_StopParser(parser, XML_TRUE);
}

void XmlPartParser::parse(PartTextStream& part, XmlPartHandler& handler, CoreShare* share)
{
    XmlPartParser parser(part.name(), handler);
    // Inflating the next pieces overlaps with parsing this one.
    ReadAhead<QByteArray> pieces(
        [&part, share](const ReadAhead<QByteArray>::Put& put) {
            QByteArray piece;
            for (;;) {
                {
                    const CoreShare::Turn turn(share);
                    if (!part.next(piece))
                        return;
                }
                put(std::exchange(piece, QByteArray()));
            }
        },
        kPiecesAhead);
    QByteArray piece;
    while (!handler.stopRequested() && pieces.next(piece)) {
        const CoreShare::Turn turn(share);
        parser.feed(piece);
    }
    const CoreShare::Turn turn(share);
    parser.finish();
}

void XmlPartParser::feed(QByteArrayView utf8)
{
    if (ended_)
        return;
    if (!parser_) {
        feedScanner(utf8);
        return;
    }
    if (!rootSeen_ && head_.size() < kMaxHeadBytes)
        head_.append(utf8.first(qMin(utf8.size(), kMaxHeadBytes - head_.size())));
    const qint64 fedBefore = bytesFed_;
    bytesFed_ += utf8.size();
    // The callbacks set this back to 0: only markup that expat must hold whole lets it grow.
    bytesSinceEvent_ += utf8.size();
    const XML_Status status = XML_Parse(parser_.get(), utf8.data(), int(utf8.size()), XML_FALSE);
    if (status == XML_STATUS_SUSPENDED && scanner_ && !error_) {
        passToScanner(utf8, fedBefore);
        return;
    }
    check(status);
    if (bytesSinceEvent_ > kMaxMarkupBytes) {
        throwMalformed(
            QStringLiteral("a tag, comment or instruction longer than %1").arg(ReadLimits::sizeText(kMaxMarkupBytes)));
    }
}

void XmlPartParser::passToScanner(QByteArrayView piece, qint64 pieceBegin)
{
    const qint64 offset = scannerFrom_ - pieceBegin;
    if (offset >= 0) {
        head_.truncate(scannerFrom_);
        parser_.reset();
        feedScanner(piece.sliced(offset));
        return;
    }
    // Expat may hold a piece back and read it with a later one: the root's tag then ended in a
    // piece before this one, which the head still holds, unless it is past the head's bound.
    if (pieceBegin <= head_.size()) {
        const QByteArray earlier = head_.sliced(scannerFrom_, pieceBegin - scannerFrom_);
        head_.truncate(scannerFrom_);
        parser_.reset();
        feedScanner(earlier);
        feed(piece);
        return;
    }
    scanner_.reset();
    head_ = QByteArray();
    check(XML_ResumeParser(parser_.get()));
}

void XmlPartParser::feedScanner(QByteArrayView utf8)
{
    PlainEvents events(*this);
    const PlainMarkupScanner::Outcome outcome = scanner_->scan(utf8, events);
    if (outcome != PlainMarkupScanner::Outcome::Unplain) {
        scannedBytes_ += utf8.size();
        if (outcome == PlainMarkupScanner::Outcome::Stopped)
            ended_ = true;
        return;
    }
    scannedBytes_ += qMax<qint64>(0, utf8.size() - scanner_->rest().size());
    resumeExpat(scanner_->rest());
}

void XmlPartParser::resumeExpat(QByteArrayView rest)
{
    // A new parser reads the head and the open start tags again, handing nothing on, which brings
    // it to where the scanner stopped.
    const QByteArray reopening = scanner_->reopening();
    parser_ = createParser();
    const XML_Parser parser = parser_.get();
    replaying_ = true;
    depth_ = 0;
    const XML_Status head = XML_Parse(parser, head_.constData(), int(head_.size()), XML_FALSE);
    const XML_Status open =
        head == XML_STATUS_OK ? XML_Parse(parser, reopening.constData(), int(reopening.size()), XML_FALSE) : head;
    replaying_ = false;
    check(open);
    // The reopening lies on the head's last line, where the scanner's first characters would be.
    const unsigned long line = XML_GetCurrentLineNumber(parser);
    const unsigned long column = XML_GetCurrentColumnNumber(parser);
    const unsigned long rootColumn = column - static_cast<unsigned long>(reopening.size());
    const qint64 lineBreaks = scanner_->lineBreaks();
    const auto scannerColumn = static_cast<unsigned long>(scanner_->column());
    resumed_ = Resumed{.expatLine = line,
                       .expatColumn = column,
                       .line = line + static_cast<unsigned long>(lineBreaks),
                       .column = lineBreaks == 0 ? rootColumn + scannerColumn : scannerColumn,
                       .lineBreaks = lineBreaks};
    head_ = QByteArray();
    bytesSinceEvent_ = rest.size();
    const XML_Status status = XML_Parse(parser, rest.data(), int(rest.size()), XML_FALSE);
    scanner_.reset();  // rest may lie in it
    check(status);
    if (bytesSinceEvent_ > kMaxMarkupBytes) {
        throwMalformed(
            QStringLiteral("a tag, comment or instruction longer than %1").arg(ReadLimits::sizeText(kMaxMarkupBytes)));
    }
}

void XmlPartParser::finish()
{
    if (ended_)
        return;
    if (!parser_) {
        if (scanner_->complete()) {
            ended_ = true;
            return;
        }
        // Expat says what is missing.
        resumeExpat(scanner_->pending());
        if (ended_)
            return;
    }
    check(XML_Parse(parser_.get(), nullptr, 0, XML_TRUE));
    ended_ = true;
}

void XmlPartParser::check(int status)
{
    if (error_)
        std::rethrow_exception(error_);
    if (status != XML_STATUS_ERROR || ended_)
        return;
    const XML_Parser parser = parser_.get();
    unsigned long line = XML_GetCurrentLineNumber(parser);
    unsigned long column = XML_GetCurrentColumnNumber(parser);
    if (resumed_ && line == resumed_->expatLine) {
        column = resumed_->column + (column - resumed_->expatColumn);
        line = resumed_->line;
    } else if (resumed_) {
        line += static_cast<unsigned long>(resumed_->lineBreaks);
    }
    throwMalformed(QStringLiteral("%1 at line %2, column %3")
                       .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser))))
                       .arg(line)
                       .arg(column + 1));
}

void XmlPartParser::abort(std::exception_ptr error)
{
    if (!error_)
        error_ = std::move(error);
    XML_StopParser(parser_.get(), XML_FALSE);
}

void XmlPartParser::throwMalformed(const QString& reason) const
{
    throw GridReadError(QStringLiteral("The workbook part %1 is not well-formed XML (%2).").arg(partName_, reason));
}

}  // namespace virav
