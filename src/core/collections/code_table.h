#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace virav {

// One stored code and the text a screen shows for it.
struct CodeLabel {
    QString code;
    QString label;
};

// A fixed, ordered set of codes with their labels. Codes compare exactly, letter case included.
class CodeTable {
public:
    explicit CodeTable(std::vector<CodeLabel> entries);

    // The codes in their display order.
    const QStringList& codes() const { return codes_; }
    // The label of the first entry with that exact code, or none.
    std::optional<QString> find(QStringView code) const;
    // The label of a listed code, else the code as stored.
    QString labelOrCode(QStringView code) const;
    bool contains(QStringView code) const { return find(code).has_value(); }

private:
    std::vector<CodeLabel> entries_;
    QStringList codes_;
};

}  // namespace virav
