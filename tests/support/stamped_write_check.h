#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace virav::test {

class TempDatabase;

// Watches every write of the rows that merge column by column (accounts and users) on one PC's
// database, whatever statement makes it. A changed column must carry a stamp that makes another
// PC holding the row as it was take the new value: a later stamp than before, or the same stamp
// where the merge's tie rule prefers the new value (a value over none, else the greater). A
// write that changes a column and leaves its stamp behind is named.
//
// Each row is judged from the first value it had since the previous takeFaults() to the last,
// so that the steps of one operation count as one edit. Removed rows are left out: a removal
// decides for the whole row; so are an account's balance and attempt count, which every PC works
// out again from its records.
class StampedWriteCheck {
public:
    explicit StampedWriteCheck(TempDatabase& temp);
    ~StampedWriteCheck();
    StampedWriteCheck(const StampedWriteCheck&) = delete;
    StampedWriteCheck& operator=(const StampedWriteCheck&) = delete;

    // "table.column of uuid: old at stamp -> new at stamp" for each such column since the last
    // call, and starts again.
    QStringList takeFaults();

    struct Seen;

private:
    std::shared_ptr<Seen> seen_;
};

}  // namespace virav::test
