#pragma once

#include <QByteArray>

#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace hub {

class SqliteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The hub's database file, open for the life of the object.
class SqliteFile {
public:
    explicit SqliteFile(const QByteArray& path);
    ~SqliteFile();
    SqliteFile(const SqliteFile&) = delete;
    SqliteFile& operator=(const SqliteFile&) = delete;

    void execute(const char* sql);
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// One prepared statement, finalized with the object.
class SqliteStatement {
public:
    SqliteStatement(const SqliteFile& file, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;

    void bind(int index, qint64 value);
    void bind(int index, std::string_view text);
    void bindNull(int index);
    // True while it yields a row.
    bool step();
    void reset();

    qint64 integer(int column) const;
    QByteArray text(int column) const;
    bool isNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_ = nullptr;
};

// BEGIN IMMEDIATE for the life of the object, rolled back unless committed.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteFile& file);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    void commit();

private:
    SqliteFile& file_;
    bool done_ = false;
};

}  // namespace hub
