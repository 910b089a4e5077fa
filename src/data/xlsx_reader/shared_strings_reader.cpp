#include "data/xlsx_reader/shared_strings_reader.h"

#include "data/xlsx_reader/grid_read_error.h"
#include "data/xlsx_reader/part_text_stream.h"
#include "data/xlsx_reader/xml_element_stream.h"
#include "data/xlsx_reader/xml_text.h"
#include "data/xlsx_reader/zip_archive.h"

namespace virav {

QStringList SharedStringsReader::read(const ZipArchive& archive, InflationBudget& budget, qint64 maxStrings)
{
    const std::optional<zip_uint64_t> index = archive.indexOf(QStringLiteral("xl/sharedStrings.xml"));
    if (!index)
        return {};
    QStringList strings;
    PartTextStream part(archive.openEntry(*index, budget));
    XmlElementStream::parse(part, "si", [&strings, maxStrings](pugi::xml_node si) {
        if (strings.size() >= maxStrings) {
            throw GridReadError(
                QStringLiteral("The workbook holds more than %1 shared strings, more than can be read safely.")
                    .arg(maxStrings));
        }
        strings.append(XmlText::ofDescendants(si, "t"));
    });
    return strings;
}

}  // namespace virav
