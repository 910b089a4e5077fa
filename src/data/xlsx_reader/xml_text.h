#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

namespace virav {

// Texts of parsed workbook elements, decoded from UTF-8. Entities were already resolved by the
// parser.
class XmlText {
public:
    XmlText() = delete;

    // The element's own text: its text and CDATA children joined, child elements left out.
    static QString of(pugi::xml_node element);
    // The same as UTF-8. When the element holds one text node, as it nearly always does, this
    // points into the parsed document without copying and is valid only as long as it.
    static QByteArray utf8Of(pugi::xml_node element);
    // The own texts of every descendant element of that exact name, in document order, joined
    // without separator: the runs of a rich-text string.
    static QString ofDescendants(pugi::xml_node element, const char* name);
};

}  // namespace virav
