/*
 * Gathers the text of parsed pugixml elements as UTF-8 or QString. utf8Of hands back a view into
 * the document when the element has exactly one text child, and otherwise copies its text and
 * CDATA children into one buffer; of decodes that result. ofDescendants walks an element's subtree
 * in document order without recursion and collects the text children of every element with the
 * given name.
 */
#include "data/xlsx_reader/xml_text.h"

#include <QByteArray>

#include <cstring>
#include <utility>

namespace virav {
namespace {

bool isText(const pugi::xml_node& node)
{
    return node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata;
}

void appendOwnText(QByteArray& out, const pugi::xml_node& element)
{
    for (pugi::xml_node child = element.first_child(); child; child = child.next_sibling()) {
        if (isText(child))
            out.append(child.value());
    }
}

}  // namespace

QString XmlText::of(pugi::xml_node element)
{
    return QString::fromUtf8(utf8Of(element));
}

QByteArray XmlText::utf8Of(pugi::xml_node element)
{
    const pugi::xml_node first = element.first_child();
    if (!first)
        return {};
    if (isText(first) && !first.next_sibling())
        return QByteArray::fromRawData(first.value(), qsizetype(std::strlen(first.value())));
    QByteArray joined;
    appendOwnText(joined, element);
    return joined;
}

QString XmlText::ofDescendants(pugi::xml_node element, const char* name)
{
    // Most strings are one run of one text node: decode that directly, join only when needed.
    const char* single = nullptr;
    QByteArray joined;
    // The first run is kept as a pointer and copied only when a second arrives: runs "ab" then
    // "cd" leave single null and joined "abcd".
    const auto take = [&single, &joined](const char* text) {
        if (!single && joined.isEmpty()) {
            single = text;
            return;
        }
        if (single)
            joined.append(std::exchange(single, nullptr));
        joined.append(text);
    };
    pugi::xml_node node = element.first_child();
    while (node) {
        if (node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0) {
            for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
                if (isText(child))
                    take(child.value());
            }
        }
        // The walk is pre-order, so a matching element's own descendants are visited too, and
        // nested matches are also collected.
        if (pugi::xml_node child = node.first_child()) {
            node = child;
            continue;
        }
        // Climb until an ancestor has a next sibling, stopping at element so the walk never leaves
        // the subtree.
        while (node != element && !node.next_sibling())
            node = node.parent();
        node = node == element ? pugi::xml_node() : node.next_sibling();
    }
    // With no matching runs, single stays null and the empty joined buffer gives an empty string.
    return single ? QString::fromUtf8(single) : QString::fromUtf8(joined);
}

}  // namespace virav
