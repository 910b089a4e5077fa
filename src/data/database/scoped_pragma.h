#pragma once

#include <QString>

namespace virav {

class SqlConnection;

// Sets a connection's integer-valued pragma (temp_store, secure_delete…) for the life of the object
// and puts back the value it found. The pragma name and value are the caller's constants, never
// outside input: a pragma takes no bound parameters.
class ScopedPragma {
public:
    ScopedPragma(SqlConnection& connection, const QString& pragma, const QString& value);
    ~ScopedPragma();
    ScopedPragma(const ScopedPragma&) = delete;
    ScopedPragma& operator=(const ScopedPragma&) = delete;

private:
    SqlConnection& connection_;
    QString pragma_;
    qint64 previous_;
};

}  // namespace virav
