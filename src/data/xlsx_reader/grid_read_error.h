#pragma once

#include <QString>

#include <stdexcept>

namespace virav {

// A spreadsheet or CSV file that cannot be read: unreadable, not a workbook, broken XML, not UTF-8,
// or past one of the ReadLimits. The message is what a screen shows after "Error: ".
class GridReadError : public std::runtime_error {
public:
    explicit GridReadError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}

    const QString& message() const { return message_; }

private:
    QString message_;
};

}  // namespace virav
