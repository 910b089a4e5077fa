#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include <pugixml.hpp>

namespace virav {

// Turns one parsed worksheet row into its cell texts, "" in the columns it skips. A cell without a
// reference or with one that does not begin with a letter is dropped; of two cells in one column
// the later wins.
class SheetRowReader {
public:
    SheetRowReader(const QStringList& sharedStrings, QString partName);

    // Throws GridReadError for a cell past column XFD, which would otherwise ask for a row of any
    // length.
    QStringList read(pugi::xml_node row);

private:
    QString cellText(pugi::xml_node cell, const char* type) const;

    const QStringList& sharedStrings_;
    QString partName_;
    // Kept between rows to save allocations.
    std::vector<std::pair<int, QString>> cells_;
};

}  // namespace virav
