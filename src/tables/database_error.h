#pragma once

#include <QString>

#include <stdexcept>

namespace virav {

// Every failure of the database layer. The message is what a screen shows after "Error: ".
class DatabaseError : public std::runtime_error {
public:
    explicit DatabaseError(const QString& message, int sqliteCode = 0)
        : std::runtime_error(message.toStdString()),
          message_(message),
          sqliteCode_(sqliteCode)
    {}

    const QString& message() const { return message_; }
    int sqliteCode() const { return sqliteCode_; }

private:
    QString message_;
    int sqliteCode_;
};

// A stored value that cannot be read as its column's kind (NULL in a NOT NULL column, a text in an
// integer column that is no integer, ...). No row record is made from such a row.
class ValueReadError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

// A value that cannot be stored as its column's kind (an invalid date-time, which names no
// instant). Nothing of the write is stored.
class ValueWriteError : public DatabaseError {
public:
    using DatabaseError::DatabaseError;
};

}  // namespace virav
