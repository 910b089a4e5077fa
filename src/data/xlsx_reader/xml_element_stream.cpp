#include "data/xlsx_reader/xml_element_stream.h"

#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/part_text_stream.h"

#include <cstring>

namespace virav {
namespace {

// A piece is parsed once it holds this much. Its tree takes about seven times as much memory; kept
// this small, the allocator hands the same memory back for every piece, where pieces of a megabyte
// made the process fault in fresh pages for each one and ran twice as slow. A single element
// larger than this makes its piece larger, bounded only by the size of the part.
constexpr qsizetype kBatchBytes = 64 * 1024;

// Whitespace-only text is kept where it is an element's only content: a cell holding " ".
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

bool isNameEnd(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>';
}

qsizetype find(QByteArrayView buffer, const char* what, qsizetype from)
{
    return from >= buffer.size() ? -1 : buffer.indexOf(QByteArrayView(what), from);
}

qsizetype findChar(QByteArrayView buffer, char c, qsizetype from)
{
    if (from >= buffer.size())
        return -1;
    const void* hit = std::memchr(buffer.data() + from, c, size_t(buffer.size() - from));
    return hit ? static_cast<const char*>(hit) - buffer.data() : -1;
}

// Next node in document order within root, root itself excluded.
pugi::xml_node nextInOrder(pugi::xml_node node, const pugi::xml_node& root)
{
    if (pugi::xml_node child = node.first_child())
        return child;
    while (node != root) {
        if (pugi::xml_node sibling = node.next_sibling())
            return sibling;
        node = node.parent();
    }
    return {};
}

}  // namespace

XmlElementStream::XmlElementStream(QByteArray elementName, QString partName, ElementHandler handler)
    : elementName_(std::move(elementName)),
      partName_(std::move(partName)),
      handler_(std::move(handler))
{}

void XmlElementStream::parse(PartTextStream& part, QByteArray elementName, const ElementHandler& handler)
{
    XmlElementStream stream(std::move(elementName), part.name(), handler);
    QByteArray piece;
    while (part.next(piece))
        stream.feed(piece);
    stream.finish();
}

void XmlElementStream::feed(QByteArrayView utf8)
{
    if (pending_.isEmpty()) {
        const qsizetype used = scan(utf8);
        pending_ = utf8.sliced(used).toByteArray();
        return;
    }
    // The cut-off markup stays in place while it grows, so a huge one is not copied again and again.
    pending_.append(utf8);
    const qsizetype used = scan(pending_);
    if (used > 0)
        pending_.remove(0, used);
}

qsizetype XmlElementStream::scan(QByteArrayView buffer)
{
    spanStart_ = 0;
    qsizetype pos = 0;
    while (pos < buffer.size()) {
        if (buffer[pos] != '<') {
            const qsizetype next = findChar(buffer, '<', pos);
            pos = next < 0 ? buffer.size() : next;
            continue;
        }
        const qsizetype end = markupEnd(buffer, pos);
        if (end < 0)
            break;
        if (pendingKind_ == Markup::StartTag)
            onStartTag(buffer, pos, end);
        else if (pendingKind_ == Markup::EndTag)
            onEndTag(buffer, pos, end);
        pendingKind_ = Markup::Unknown;
        resumeAt_ = 0;
        quote_ = 0;
        pos = end;
    }
    sink_->append(buffer.sliced(spanStart_, pos - spanStart_));
    return pos;
}

// The end (one past ">") of the markup at start, or -1 when the buffer ends first; what was
// learnt about it is kept so the search resumes where it stopped once more text arrives.
qsizetype XmlElementStream::markupEnd(QByteArrayView buffer, qsizetype start)
{
    const QByteArrayView markup = buffer.sliced(start);
    if (pendingKind_ == Markup::Unknown) {
        if (markup.size() < 2)
            return -1;
        if (markup[1] == '/') {
            pendingKind_ = Markup::EndTag;
            resumeAt_ = 2;
        } else if (markup[1] == '?') {
            pendingKind_ = Markup::Instruction;
            resumeAt_ = 2;
        } else if (markup[1] != '!') {
            pendingKind_ = Markup::StartTag;
            resumeAt_ = 1;
        } else if (markup.startsWith("<!--")) {
            pendingKind_ = Markup::Comment;
            resumeAt_ = 4;
        } else if (markup.size() < 9) {
            return -1;
        } else if (markup.startsWith("<![CDATA[")) {
            pendingKind_ = Markup::CData;
            resumeAt_ = 9;
        } else if (markup.startsWith("<!DOCTYPE")) {
            throw GridReadError(
                QStringLiteral("The workbook part %1 declares a document type, which workbooks never do; "
                               "the file is refused as unsafe.")
                    .arg(partName_));
        } else {
            throwMalformed(QStringLiteral("unexpected markup declaration"));
        }
    }

    const char* terminator = nullptr;
    switch (pendingKind_) {
    case Markup::EndTag: {
        const qsizetype found = findChar(markup, '>', resumeAt_);
        if (found >= 0)
            return start + found + 1;
        resumeAt_ = markup.size();
        return -1;
    }
    case Markup::StartTag:
        // A ">" inside a quoted attribute value does not end the tag.
        for (qsizetype i = resumeAt_; i < markup.size();) {
            if (quote_ != 0) {
                const qsizetype close = findChar(markup, quote_, i);
                if (close < 0)
                    break;
                quote_ = 0;
                i = close + 1;
                continue;
            }
            const char c = markup[i++];
            if (c == '>')
                return start + i;
            if (c == '"' || c == '\'')
                quote_ = c;
        }
        resumeAt_ = markup.size();
        return -1;
    case Markup::Comment:
        terminator = "-->";
        break;
    case Markup::CData:
        terminator = "]]>";
        break;
    case Markup::Instruction:
        terminator = "?>";
        break;
    case Markup::Unknown:
        break;
    }
    const qsizetype found = find(markup, terminator, resumeAt_);
    if (found >= 0)
        return start + found + qsizetype(std::strlen(terminator));
    // The terminator may straddle the cut: search again from just before it.
    resumeAt_ = qMax(resumeAt_, markup.size() - qsizetype(std::strlen(terminator)) + 1);
    return -1;
}

void XmlElementStream::onStartTag(QByteArrayView buffer, qsizetype start, qsizetype end)
{
    const bool selfClosing = end - start >= 3 && buffer[end - 2] == '/';
    qsizetype nameEnd = start + 1;
    while (nameEnd < end && !isNameEnd(buffer[nameEnd]))
        ++nameEnd;
    if (depth_ == 0) {
        if (rootSeen_)
            throwMalformed(QStringLiteral("more than one root element"));
        rootSeen_ = true;
    }
    const bool wanted = buffer.sliced(start + 1, nameEnd - start - 1) == elementName_;
    if (inBatch_) {
        // Wanted elements can only hide below another element of the batch or inside a wanted one.
        if (depth_ == batchDepth_ ? !wanted : wanted)
            batchIsFlat_ = false;
    } else if (wanted && depth_ >= 1) {
        // The root is never cut out: the skeleton must keep a document element.
        switchTo(&batch_, buffer, start);
        inBatch_ = true;
        batchIsFlat_ = true;
        batchDepth_ = depth_;
    }
    if (!selfClosing)
        ++depth_;
    else if (inBatch_ && depth_ == batchDepth_ && batch_.size() + (end - spanStart_) >= kBatchBytes)
        flushBatch(buffer, end);
}

void XmlElementStream::onEndTag(QByteArrayView buffer, qsizetype start, qsizetype end)
{
    if (depth_ == 0)
        throwMalformed(QStringLiteral("an end tag without its start tag"));
    // The parent of the batched elements closes: the batch ends before its end tag.
    if (inBatch_ && depth_ == batchDepth_)
        flushBatch(buffer, start);
    --depth_;
    if (inBatch_ && depth_ == batchDepth_ && batch_.size() + (end - spanStart_) >= kBatchBytes)
        flushBatch(buffer, end);
}

void XmlElementStream::switchTo(QByteArray* sink, QByteArrayView buffer, qsizetype at)
{
    sink_->append(buffer.sliced(spanStart_, at - spanStart_));
    sink_ = sink;
    spanStart_ = at;
}

void XmlElementStream::flushBatch(QByteArrayView buffer, qsizetype at)
{
    switchTo(&skeleton_, buffer, at);
    inBatch_ = false;
    parseInPlace(batch_, kParseOptions | pugi::parse_fragment);
    visitWanted();
    document_.reset();
    batch_.resize(0);
}

void XmlElementStream::finish()
{
    if (!pending_.isEmpty() || depth_ != 0)
        throwMalformed(QStringLiteral("the part ends before its last element is closed"));
    if (!rootSeen_)
        throwMalformed(QStringLiteral("no root element"));
    parseInPlace(skeleton_, kParseOptions);
    document_.reset();
    skeleton_.clear();
}

void XmlElementStream::parseInPlace(QByteArray& text, unsigned options)
{
    const pugi::xml_parse_result result =
        document_.load_buffer_inplace(text.data(), size_t(text.size()), options, pugi::encoding_utf8);
    if (!result)
        throwMalformed(QString::fromUtf8(result.description()));
}

void XmlElementStream::visitWanted()
{
    const pugi::xml_node root = document_;
    const char* wanted = elementName_.constData();
    // The usual batch is a run of sibling rows with nothing wanted inside them: no need to walk
    // every cell of every row.
    if (batchIsFlat_) {
        for (pugi::xml_node node = root.first_child(); node; node = node.next_sibling()) {
            if (node.type() == pugi::node_element && std::strcmp(node.name(), wanted) == 0)
                handler_(node);
        }
        return;
    }
    for (pugi::xml_node node = root.first_child(); node; node = nextInOrder(node, root)) {
        if (node.type() == pugi::node_element && std::strcmp(node.name(), wanted) == 0)
            handler_(node);
    }
}

void XmlElementStream::throwMalformed(const QString& reason) const
{
    throw GridReadError(QStringLiteral("The workbook part %1 is not well-formed XML (%2).").arg(partName_, reason));
}

}  // namespace virav
