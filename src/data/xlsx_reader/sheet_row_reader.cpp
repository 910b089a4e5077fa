#include "data/xlsx_reader/sheet_row_reader.h"

#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/number_text.h"
#include "data/xlsx_reader/xlsx_reader.h"
#include "data/xlsx_reader/xml_text.h"

#include <algorithm>
#include <cstring>

namespace virav {

SheetRowReader::SheetRowReader(const QStringList& sharedStrings, QString partName)
    : sharedStrings_(sharedStrings),
      partName_(std::move(partName))
{}

namespace {

// Element and attribute names are compared often enough per cell for strcmp calls to show.
bool named(const char* name, char only)
{
    return name[0] == only && name[1] == '\0';
}

bool isElement(const pugi::xml_node& node, char only)
{
    return node.type() == pugi::node_element && named(node.name(), only);
}

pugi::xml_node firstChild(const pugi::xml_node& parent, char only)
{
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (isElement(child, only))
            return child;
    }
    return {};
}

}  // namespace

QStringList SheetRowReader::read(pugi::xml_node row)
{
    cells_.clear();
    int last = -1;
    for (pugi::xml_node cell = row.first_child(); cell; cell = cell.next_sibling()) {
        if (!isElement(cell, 'c'))
            continue;
        const char* reference = "";
        const char* type = "";
        for (pugi::xml_attribute attribute = cell.first_attribute(); attribute;
             attribute = attribute.next_attribute()) {
            if (named(attribute.name(), 'r'))
                reference = attribute.value();
            else if (named(attribute.name(), 't'))
                type = attribute.value();
        }
        const int column = XlsxReader::colIndex(QByteArrayView(reference));
        if (column < 0)
            continue;
        if (column >= XlsxReader::kColumnCount) {
            throw GridReadError(
                QStringLiteral("The cell reference %1 in %2 lies past the last spreadsheet column, XFD.")
                    .arg(QString::fromUtf8(reference).left(32), partName_));
        }
        cells_.emplace_back(column, cellText(cell, type));
        last = std::max(last, column);
    }
    QStringList texts(last + 1);
    for (auto& [column, text] : cells_)
        texts[column] = std::move(text);
    return texts;
}

QString SheetRowReader::cellText(pugi::xml_node cell, const char* type) const
{
    if (std::strcmp(type, "inlineStr") == 0)
        return XmlText::ofDescendants(cell, "t");
    const pugi::xml_node value = firstChild(cell, 'v');
    if (!named(type, 's'))
        return value ? XmlText::of(value) : QString();
    // A bad index is an unreadable value, not a broken file: it reads as empty.
    const std::optional<qint64> index = NumberText::wholeNumber(XmlText::utf8Of(value));
    if (!index || *index < 0 || *index >= sharedStrings_.size())
        return {};
    return sharedStrings_[qsizetype(*index)];
}

}  // namespace virav
