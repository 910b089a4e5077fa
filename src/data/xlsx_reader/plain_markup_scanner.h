#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <string>
#include <utility>
#include <vector>

namespace virav {

// The namespaces a part's root element binds: its default one (empty for none) and its prefixes.
struct RootNamespaces {
    QByteArray defaultUri;
    std::vector<std::pair<QByteArray, QByteArray>> prefixes;  // prefix, URI
};

// Reads the plain markup that spreadsheet programs write inside a part's root element, at several
// times expat's speed: tags of ASCII names with prefixes the root binds, attributes quoted around
// printable ASCII without references, and text of printable characters without references, "]"
// or carriage returns. Before anything else (a comment, a reference, a CDATA section, a namespace
// declaration, a tag that does not close the open element, a character that is no XML character
// or that expat would rewrite) it stops, having handed on nothing of it, and leaves the rest to
// expat, which accepts or refuses it: so the scanner never has to tell well-formed from broken
// XML, only plain from anything else. What it hands on is what expat would: names expanded the
// same way (URI, separator, local name), the same attributes and the same text.
class PlainMarkupScanner {
public:
    // The separator expat puts between a namespace and a local name.
    static constexpr char kSeparator = '\x01';
    // A tag longer than this is left to expat, which bounds markup itself.
    static constexpr qsizetype kMaxPlainTag = 64 * 1024;

    class Events {
    public:
        virtual ~Events() = default;
        // attributes: expanded name and value in turns, ending in a null name.
        virtual void start(const char* name, const char* const* attributes) = 0;
        virtual void end() = 0;
        virtual void text(const char* utf8, int size) = 0;
        // After a tag: whether to read no further.
        virtual bool stopped() const = 0;
    };

    enum class Outcome {
        Read,     // all of the piece, perhaps but a tag it cuts
        Stopped,  // up to where the events asked to stop
        Unplain,  // up to rest(), which expat must read
    };

    // rootName: the root element's name as written, which its end tag repeats.
    PlainMarkupScanner(QByteArray rootName, RootNamespaces namespaces);

    Outcome scan(QByteArrayView piece, Events& events);

    // After Unplain: the bytes from where it stopped on, valid until the next scan.
    QByteArrayView rest() const { return rest_; }
    // The bytes of a tag or character the last piece cut, not yet read.
    QByteArrayView pending() const { return carry_; }
    // Whether the root element has ended, with nothing pending after it.
    bool complete() const { return rootClosed_ && carry_.isEmpty(); }
    // Markup that brings a parser which has just read the root's start tag to where the scanner
    // is: the start tags, as written, of the elements open inside the root, or the root's end
    // tag once it has ended. Printable ASCII on one line.
    QByteArray reopening() const;

    // Line breaks read, and characters read since the last of them (or since the start).
    qint64 lineBreaks() const { return lineBreaks_; }
    qint64 column() const { return column_; }

private:
    struct Open {
        std::size_t tagBegin;  // in openTags_
        int nameSize;
    };
    struct Attribute {
        const char* nameBegin;
        const char* colon;  // null without a prefix
        const char* nameEnd;
        const char* valueBegin;
        const char* valueEnd;
    };
    enum class Tag { Read, Cut, Unplain };

    Outcome scanFrom(const char* at, const char* end, Events& events);
    Tag startTag(const char* begin, const char* end, const char*& next, Events& events);
    Tag endTag(const char* begin, const char* end, const char*& next, Events& events);
    // Appends the expanded form of a name to expanded_; false when its prefix is not bound.
    bool expand(const char* begin, const char* colon, const char* end, bool attribute);
    void advanceOver(const char* begin, const char* end, bool hasLineBreak);

    QByteArray rootName_;
    RootNamespaces namespaces_;
    bool rootClosed_ = false;
    std::vector<Open> open_;
    std::string openTags_;
    std::vector<Attribute> attributes_;
    std::string expanded_;
    std::vector<std::size_t> expandedStarts_;
    std::vector<const char*> attributePointers_;
    QByteArray carry_;
    QByteArray joined_;
    QByteArrayView rest_;
    qint64 lineBreaks_ = 0;
    qint64 column_ = 0;
};

}  // namespace virav
