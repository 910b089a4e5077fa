/*
 * Reads the simple XML that workbook parts mostly hold and reports the same start, text and end
 * events that expat would. Element and attribute names are expanded to URI, separator and local
 * name, and attributes go out as a null-ended array of name/value pointers. Pieces are scanned in
 * turn, and a tag or multibyte character cut at a piece's end is carried and joined to the next
 * piece. Anything it cannot read plainly, such as references, comments, declarations or unusual
 * bytes, ends the scan as Unplain. The unread bytes then stay in rest_, and reopening() returns
 * the open tags as written so expat can take over in the same context. Line breaks and the column
 * are counted throughout.
 */
#include "data/xlsx_reader/plain_markup_scanner.h"

#include "data/xlsx_reader/utf8_validator.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

namespace virav {
namespace {

// This is the URI an "xml:" attribute prefix always expands to.
constexpr char kXmlNamespace[] = "http://www.w3.org/XML/1998/namespace";
// More attributes than spreadsheet programs write on one element are left to expat, so that
// looking for a repeated name stays cheap.
constexpr std::size_t kMaxAttributes = 16;

// kStop is zero, so every byte textKinds leaves unset also stops plain text: the control
// characters other than tab and line break, '\r' and DEL.
enum TextKind : unsigned char { kStop, kPlain, kLineBreak, kMultiByte };

// Text bytes read as they are. '<' starts a tag; '&' a reference, ']' perhaps the forbidden "]]>"
// and '\r' a line break expat rewrites: all of them, like the control characters, stop the text.
constexpr std::array<unsigned char, 256> textKinds()
{
    std::array<unsigned char, 256> kinds{};
    for (int c = 0x20; c < 0x7F; ++c)
        kinds[c] = kPlain;
    // These override the kPlain set by the loop. ']' stops text because "]]>" in content is an
    // error that expat must see.
    kinds['<'] = kinds['&'] = kinds[']'] = kStop;
    kinds['\t'] = kPlain;
    kinds['\n'] = kLineBreak;
    for (int c = 0x80; c < 0x100; ++c)
        kinds[c] = kMultiByte;
    return kinds;
}
constexpr std::array<unsigned char, 256> kTextKinds = textKinds();

// Attribute value bytes read as they are: expat replaces tabs and line breaks in them by spaces,
// so those are left to it, as are references and bytes above 127.
constexpr std::array<bool, 256> valueBytes()
{
    // Tab, line break and '\r' stay false here, so a value that holds one is left for expat to
    // normalise.
    std::array<bool, 256> plain{};
    for (int c = 0x20; c < 0x7F; ++c)
        plain[c] = c != '<' && c != '&';
    return plain;
}
constexpr std::array<bool, 256> kValueBytes = valueBytes();

constexpr bool isNameStart(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

constexpr bool isNameChar(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The size of the character a byte above 127 begins: 0 when the piece ends inside it, -1 when it
// is not plain: no UTF-8, or a C1 control, U+FFFE or U+FFFF, whose reading is left to expat.
int multiByteSize(const char* at, const char* end)
{
    const auto byte = [at](int i) { return static_cast<unsigned char>(at[i]); };
    // The lead byte gives the number of continuation bytes and the allowed range for the second
    // byte. Later bytes are checked only for the 10xxxxxx form.
    const std::optional<Utf8Lead> lead = Utf8Lead::of(byte(0));
    if (!lead)
        return -1;
    // For example, E2 82 AC has size 3. A piece that ends after E2 82 gives 0, and E2 41 gives -1
    // because 41 is no continuation byte.
    const int size = lead->continuations + 1;
    for (int i = 1; i < size; ++i) {
        // The answer is 0 before the rest is checked, so the carried bytes are checked whole in
        // the next piece.
        if (at + i == end)
            return 0;
        const unsigned char next = byte(i);
        if (i == 1 ? next < lead->low || next > lead->high : (next & 0xC0) != 0x80)
            return -1;
    }
    // C1 controls, U+FFFE and U+FFFF are characters expat may read otherwise.
    if ((byte(0) == 0xC2 && byte(1) < 0xA0) || (byte(0) == 0xEF && byte(1) == 0xBF && byte(2) >= 0xBE))
        return -1;
    return size;
}

// Only space, tab and line break are skipped. '\r' stops the skip and so ends up unplain.
// lineBreak tells advanceOver to recount lines.
void skipSpace(const char*& at, const char* end, bool& lineBreak)
{
    for (; at < end; ++at) {
        if (*at == '\n')
            lineBreak = true;
        else if (*at != ' ' && *at != '\t')
            return;
    }
}

enum class NameScan { Read, Cut, Unplain };

// An ASCII name with at most one colon; at returns after it.
NameScan scanName(const char*& at, const char* end, const char*& colon)
{
    colon = nullptr;
    for (int part = 0; part < 2; ++part) {
        if (at == end)
            return NameScan::Cut;
        if (!isNameStart(*at))
            return NameScan::Unplain;
        for (++at; at < end && isNameChar(*at); ++at) {
        }
        if (at == end)
            return NameScan::Cut;
        // After one colon, a second colon also ends the name. The caller then finds neither a
        // space nor '>' there and refuses the tag.
        if (*at != ':' || colon)
            return NameScan::Read;
        colon = at++;
    }
    return NameScan::Unplain;
}

}  // namespace

// The scanner starts inside the root element. With no tag open, the only end tag it accepts is
// rootName_'s, and prefixes resolve only through the root's bindings given here.
PlainMarkupScanner::PlainMarkupScanner(QByteArray rootName, RootNamespaces namespaces)
    : rootName_(std::move(rootName)),
      namespaces_(std::move(namespaces))
{}

PlainMarkupScanner::Outcome PlainMarkupScanner::scan(QByteArrayView piece, Events& events)
{
    // rest_ is cleared on every call, so it describes only an Unplain outcome of this call. It
    // points into joined_ or into the caller's piece.
    rest_ = {};
    if (carry_.isEmpty())
        return scanFrom(piece.data(), piece.data() + piece.size(), events);
    // The exchange empties carry_, so a new cut found inside joined_ can be copied into it.
    joined_ = std::exchange(carry_, QByteArray());
    joined_.append(piece);
    return scanFrom(joined_.constData(), joined_.constData() + joined_.size(), events);
}

QByteArray PlainMarkupScanner::reopening() const
{
    // Once the root has closed, the root's end tag stands for the state. Otherwise the state is
    // the start tags still open, outermost first, with their line breaks made spaces.
    if (rootClosed_)
        return "</" + rootName_ + '>';
    return QByteArray(openTags_.data(), qsizetype(openTags_.size()));
}

PlainMarkupScanner::Outcome PlainMarkupScanner::scanFrom(const char* at, const char* end, Events& events)
{
    // rest_ begins at the first byte not read, so nothing already reported is reported again.
    const auto unplain = [this, end](const char* from) {
        rest_ = QByteArrayView(from, end - from);
        return Outcome::Unplain;
    };
    while (at < end) {
        if (*at == '<') {
            // After the root's end, any markup is left to expat.
            if (rootClosed_)
                return unplain(at);
            const char* next = nullptr;
            // Any '<' not followed by '/', including "<!" and "<?", goes to startTag, where
            // scanName refuses it. A piece ending right after '<' gives Cut.
            const Tag tag =
                end - at >= 2 && at[1] == '/' ? endTag(at, end, next, events) : startTag(at, end, next, events);
            // A cut tag longer than kMaxPlainTag is not carried, so carry_ cannot grow with a tag
            // that spans many pieces.
            if (tag == Tag::Unplain || (tag == Tag::Cut && end - at > kMaxPlainTag))
                return unplain(at);
            if (tag == Tag::Cut) {
                // No event or position change has happened for a cut tag, so it is scanned again
                // from its '<' once the next piece arrives.
                carry_ = QByteArray(at, end - at);
                return Outcome::Read;
            }
            at = next;
            // The check comes only after a tag, so a stop asked for during a text event still lets
            // the next tag's events go out.
            if (events.stopped())
                return Outcome::Stopped;
            continue;
        }
        if (rootClosed_) {
            // After the root only spaces are plain.
            bool lineBreak = false;
            const char* from = at;
            skipSpace(at, end, lineBreak);
            advanceOver(from, at, lineBreak);
            // Any other byte after the root, '\r' included, is unplain.
            if (at < end && *at != '<')
                return unplain(at);
            continue;
        }
        const char* from = at;
        const char* lineStart = nullptr;
        qint64 extraBytes = 0;  // of characters above 127 since the last line break
        bool cut = false;
        while (at < end) {
            const unsigned char kind = kTextKinds[static_cast<unsigned char>(*at)];
            if (kind == kPlain) {
                ++at;
            } else if (kind == kLineBreak) {
                ++lineBreaks_;
                // lineStart marks the byte after the latest break, and the column restarts from
                // there.
                lineStart = ++at;
                extraBytes = 0;
            } else if (kind == kMultiByte) {
                const int size = multiByteSize(at, end);
                // A size of 0 is a character cut at the piece's end and is carried. A size of -1
                // is a byte left to expat. Text before either is still reported.
                if (size <= 0) {
                    cut = size == 0;
                    break;
                }
                at += size;
                // Only the bytes past the first count here, so the column counts characters: "é"
                // is two bytes but one column.
                extraBytes += size - 1;
            } else {
                break;
            }
        }
        // For example, from any column, the text "a\nbé" gives 3 bytes after the break less 1
        // extra byte, so the column is 2.
        column_ = lineStart ? (at - lineStart) - extraBytes : column_ + (at - from) - extraBytes;
        // The bytes are raw UTF-8 and not NUL-ended. A run of text split across pieces reaches the
        // handler as several calls.
        if (at > from)
            events.text(from, int(at - from));
        if (cut) {
            carry_ = QByteArray(at, end - at);
            return Outcome::Read;
        }
        // The text stopped at '&', ']', '\r', a control character or an unplain multibyte byte,
        // and all of these are left to expat.
        if (at < end && *at != '<')
            return unplain(at);
    }
    return Outcome::Read;
}

PlainMarkupScanner::Tag PlainMarkupScanner::startTag(const char* begin, const char* end, const char*& next,
                                                     Events& events)
{
    const char* at = begin + 1;
    const char* colon = nullptr;
    if (const NameScan name = scanName(at, end, colon); name != NameScan::Read)
        return name == NameScan::Cut ? Tag::Cut : Tag::Unplain;
    const char* nameEnd = at;
    attributes_.clear();
    bool lineBreak = false;
    bool empty = false;
    for (;;) {
        const char* spaceBegin = at;
        skipSpace(at, end, lineBreak);
        // The whole tag is retried from its '<' with the next piece, so ending here loses nothing.
        if (at == end)
            return Tag::Cut;
        if (*at == '>') {
            ++at;
            break;
        }
        if (*at == '/') {
            if (at + 1 == end)
                return Tag::Cut;
            if (at[1] != '>')
                return Tag::Unplain;
            at += 2;
            empty = true;
            break;
        }
        // An attribute must follow at least one space. In <a b="1"c="2">, c starts right after the
        // quote and the tag is refused.
        if (at == spaceBegin || attributes_.size() == kMaxAttributes)
            return Tag::Unplain;
        Attribute attribute{};
        attribute.nameBegin = at;
        if (const NameScan name = scanName(at, end, attribute.colon); name != NameScan::Read)
            return name == NameScan::Cut ? Tag::Cut : Tag::Unplain;
        attribute.nameEnd = at;
        skipSpace(at, end, lineBreak);
        if (at == end)
            return Tag::Cut;
        if (*at++ != '=')
            return Tag::Unplain;
        skipSpace(at, end, lineBreak);
        if (at == end)
            return Tag::Cut;
        const char quote = *at++;
        if (quote != '"' && quote != '\'')
            return Tag::Unplain;
        attribute.valueBegin = at;
        // The scan stops at the matching quote or at any byte kValueBytes refuses. The other quote
        // character may appear inside.
        while (at < end && kValueBytes[static_cast<unsigned char>(*at)] && *at != quote)
            ++at;
        if (at == end)
            return Tag::Cut;
        if (*at != quote)
            return Tag::Unplain;
        attribute.valueEnd = at++;
        attributes_.push_back(attribute);
    }

    // Names are expanded only once the whole tag is known to be plain, so a Cut or Unplain tag
    // does no expansion.
    expanded_.clear();
    expandedStarts_.clear();
    if (!expand(begin + 1, colon, nameEnd, false))
        return Tag::Unplain;
    for (const Attribute& attribute : attributes_) {
        // expanded_ holds NUL-ended strings back to back. Offsets are kept rather than pointers
        // because appending may move the buffer. Pointers are taken only after all appends.
        expandedStarts_.push_back(expanded_.size());
        if (!expand(attribute.nameBegin, attribute.colon, attribute.nameEnd, true))
            return Tag::Unplain;
        expandedStarts_.push_back(expanded_.size());
        // The value is copied as written, since plain bytes hold no reference or whitespace that
        // expat would change.
        expanded_.append(attribute.valueBegin, attribute.valueEnd);
        expanded_.push_back('\0');
    }
    attributePointers_.clear();
    for (std::size_t i = 0; i < expandedStarts_.size(); i += 2) {
        const char* name = expanded_.data() + expandedStarts_[i];
        // Two attributes of one expanded name make the tag broken: expat says so.
        for (std::size_t j = 0; j < i; j += 2) {
            // Expanded names are compared, so a:x and b:x collide when both prefixes are bound to
            // the same URI. The loop stays small because of kMaxAttributes.
            if (std::strcmp(attributePointers_[j], name) == 0)
                return Tag::Unplain;
        }
        attributePointers_.push_back(name);
        attributePointers_.push_back(expanded_.data() + expandedStarts_[i + 1]);
    }
    // The null pointer ends the name/value array, as in expat's attribute arrays.
    attributePointers_.push_back(nullptr);

    advanceOver(begin, at, lineBreak);
    next = at;
    events.start(expanded_.data(), attributePointers_.data());
    // A self-closing tag gives a start then an end, and is never added to open_.
    if (empty) {
        events.end();
    } else {
        // Each open tag records where its text starts in openTags_ and the length of its qualified
        // name, '<' excluded. For <row r="1">, nameSize is 3. endTag compares against that name.
        open_.push_back({openTags_.size(), int(nameEnd - begin - 1)});
        openTags_.append(begin, at);
        // Its line breaks lie between names and values, where a space means the same.
        if (lineBreak)
            std::replace(openTags_.begin() + std::ptrdiff_t(open_.back().tagBegin), openTags_.end(), '\n', ' ');
    }
    return Tag::Read;
}

PlainMarkupScanner::Tag PlainMarkupScanner::endTag(const char* begin, const char* end, const char*& next,
                                                   Events& events)
{
    const char* at = begin + 2;
    // With nothing open, the end tag must be the root's. Otherwise it must match the innermost
    // open tag's qualified name byte for byte, prefix included.
    const char* name = open_.empty() ? rootName_.constData() : openTags_.data() + open_.back().tagBegin + 1;
    const qsizetype nameSize = open_.empty() ? rootName_.size() : open_.back().nameSize;
    // When the piece ends within the name, a matching start means Cut and a difference means
    // Unplain: "</ro" against "row" is cut, "</rx" is refused.
    if (end - at < nameSize)
        return std::memcmp(at, name, std::size_t(end - at)) == 0 ? Tag::Cut : Tag::Unplain;
    if (std::memcmp(at, name, std::size_t(nameSize)) != 0)
        return Tag::Unplain;
    at += nameSize;
    bool lineBreak = false;
    skipSpace(at, end, lineBreak);
    if (at == end)
        return Tag::Cut;
    // "</rowx>" against "row" matches the name but finds 'x' here, so it is refused.
    if (*at++ != '>')
        return Tag::Unplain;
    advanceOver(begin, at, lineBreak);
    next = at;
    events.end();
    if (open_.empty()) {
        // Closing with nothing open ends the root, and after that only spaces are plain.
        rootClosed_ = true;
    } else {
        // Dropping the tag's text keeps openTags_, and so reopening(), to the tags still open.
        openTags_.resize(open_.back().tagBegin);
        open_.pop_back();
    }
    return Tag::Read;
}

// Writes one expanded name into expanded_: the URI, kSeparator, the local name and a NUL, or only
// the local name and a NUL when there is no URI. False leaves the tag to expat.
bool PlainMarkupScanner::expand(const char* begin, const char* colon, const char* end, bool attribute)
{
    const std::string_view prefix = colon ? std::string_view(begin, std::size_t(colon - begin)) : std::string_view();
    const std::string_view local = colon ? std::string_view(colon + 1, std::size_t(end - colon - 1))
                                         : std::string_view(begin, std::size_t(end - begin));
    QByteArrayView uri;
    if (!colon) {
        // Namespace declarations are left to expat; an attribute without a prefix is in none.
        if (attribute && local.substr(0, 5) == "xmlns")
            return false;
        // An unprefixed element takes the root's default namespace, and an unprefixed attribute
        // stays in none.
        if (!attribute)
            uri = namespaces_.defaultUri;
    } else if (prefix == "xml") {
        // The xml prefix is plain only on attributes.
        if (!attribute)
            return false;
        uri = kXmlNamespace;
    } else {
        const auto bound =
            std::find_if(namespaces_.prefixes.begin(), namespaces_.prefixes.end(), [prefix](const auto& binding) {
                return QByteArrayView(binding.first) == QByteArrayView(prefix.data(), qsizetype(prefix.size()));
            });
        // A prefix not bound on the root, or one starting with "xmlns", is left to expat.
        if (bound == namespaces_.prefixes.end() || prefix.substr(0, 5) == "xmlns")
            return false;
        uri = bound->second;
    }
    if (!uri.isEmpty()) {
        expanded_.append(uri.data(), std::size_t(uri.size()));
        expanded_.push_back(kSeparator);
    }
    expanded_.append(local);
    expanded_.push_back('\0');
    return true;
}

void PlainMarkupScanner::advanceOver(const char* begin, const char* end, bool hasLineBreak)
{
    // Tag and space bytes are all ASCII, so without a break the column grows by the bytes passed.
    if (!hasLineBreak) {
        column_ += end - begin;
        return;
    }
    const char* lastBreak = nullptr;
    for (const char* at = begin; at < end; ++at) {
        if (*at == '\n') {
            ++lineBreaks_;
            lastBreak = at;
        }
    }
    // The column restarts after the last break: "<a\n  b='1'>" leaves it at 8, the bytes after the
    // break.
    column_ = end - lastBreak - 1;
}

}  // namespace virav
