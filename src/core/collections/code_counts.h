#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace virav {

struct CodeCount {
    QString code;
    qint64 count = 0;

    bool operator==(const CodeCount&) const = default;
};

// Counts per code in a fixed order: the known codes first, each starting at 0, then any other code
// in the order it was first met.
class CodeCounts {
public:
    CodeCounts() = default;
    explicit CodeCounts(const QStringList& knownCodes);

    void add(const QString& code, qint64 count);
    // The count of a code, 0 when it has no entry.
    qint64 value(QStringView code) const;
    const std::vector<CodeCount>& entries() const { return entries_; }
    QStringList codes() const;

    bool operator==(const CodeCounts&) const = default;

private:
    std::vector<CodeCount> entries_;
};

}  // namespace virav
