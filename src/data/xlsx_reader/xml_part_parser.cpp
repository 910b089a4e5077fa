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
constexpr char kSeparator = '\x01';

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
// stopped, and the failure thrown again once expat has returned.
struct XmlPartCallbacks {
    static void XMLCALL start(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        auto& self = *static_cast<XmlPartParser*>(data);
        self.bytesSinceEvent_ = 0;
        if (self.error_ || self.ended_)
            return;
        try {
            if (++self.depth_ > XmlPartParser::kMaxDepth) {
                self.throwMalformed(QStringLiteral("elements nested more than %1 deep").arg(XmlPartParser::kMaxDepth));
            }
            self.handler_.startElement(self.depth_, localName(name), attributes);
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
        try {
            self.handler_.endElement(self.depth_--);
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
        if (self.error_ || self.ended_)
            return;
        try {
            self.handler_.text(self.depth_, utf8, size);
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

void XmlPartParser::ParserFree::operator()(XML_ParserStruct* parser) const
{
    XML_ParserFree(parser);
}

XmlPartParser::XmlPartParser(QString partName, XmlPartHandler& handler)
    : partName_(std::move(partName)),
      handler_(handler),
      parser_(XML_ParserCreateNS("UTF-8", kSeparator))
{
    if (!parser_)
        throw std::bad_alloc();
    XML_Parser parser = parser_.get();
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, XmlPartCallbacks::start, XmlPartCallbacks::end);
    XML_SetCharacterDataHandler(parser, XmlPartCallbacks::text);
    XML_SetStartDoctypeDeclHandler(parser, XmlPartCallbacks::documentType);
}

XmlPartParser::~XmlPartParser() = default;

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
    // The callbacks set this back to 0: only markup that expat must hold whole lets it grow.
    bytesSinceEvent_ += utf8.size();
    check(XML_Parse(parser_.get(), utf8.data(), int(utf8.size()), XML_FALSE));
    if (bytesSinceEvent_ > kMaxMarkupBytes) {
        throwMalformed(
            QStringLiteral("a tag, comment or instruction longer than %1").arg(ReadLimits::sizeText(kMaxMarkupBytes)));
    }
}

void XmlPartParser::finish()
{
    if (ended_)
        return;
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
    throwMalformed(QStringLiteral("%1 at line %2, column %3")
                       .arg(QString::fromUtf8(XML_ErrorString(XML_GetErrorCode(parser))))
                       .arg(XML_GetCurrentLineNumber(parser))
                       .arg(XML_GetCurrentColumnNumber(parser) + 1));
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
