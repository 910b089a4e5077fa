/*
 * Keeps each code with its label in order and fills the code list once at construction, so codes()
 * returns a reference without rebuilding it.
 */
#include "core/collections/code_table.h"

namespace virav {

CodeTable::CodeTable(std::vector<CodeLabel> entries) : entries_(std::move(entries))
{
    for (const CodeLabel& entry : entries_)
        codes_ << entry.code;
}

std::optional<QString> CodeTable::find(QStringView code) const
{
    for (const CodeLabel& entry : entries_) {
        if (entry.code == code)
            return entry.label;
    }
    return std::nullopt;
}

QString CodeTable::labelOrCode(QStringView code) const
{
    return find(code).value_or(code.toString());
}

}  // namespace virav
