#pragma once

#include <QtGlobal>

namespace virav {

class SqlConnection;

// Lets SQLite sort with helper threads while it lives: sorting the entries is the part of making an
// index that threads can share (reading the table is not). The connection's own setting comes back
// after.
class SortHelperThreads {
public:
    explicit SortHelperThreads(SqlConnection& connection);
    ~SortHelperThreads();
    SortHelperThreads(const SortHelperThreads&) = delete;
    SortHelperThreads& operator=(const SortHelperThreads&) = delete;

private:
    static constexpr int kHelpers = 4;
    SqlConnection& connection_;
    qint64 before_ = 0;
};

}  // namespace virav
