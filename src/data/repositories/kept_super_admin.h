#pragma once

#include "core/sync/sync_rows.h"

#include <QString>

#include <optional>
#include <vector>

namespace virav {

class SqlConnection;

// The last active super administrator of this PC, kept here when the office's records would leave
// none (another PC demoted, deactivated or removed them, and this PC's own first administrator was
// retired, as offices do). The change stays the office's: it is written here like any other row,
// is sent nowhere again, and every other PC keeps it. Only this PC goes on showing the person as
// an active super administrator, so that someone here may still manage users; the office's values
// wait in a settings entry meanwhile, and the row is left out of every push (its kept values would
// travel as edits and bring the person back everywhere).
//
// Judged on a whole page of pulled rows, or a whole edit, never row by row: a successor promoted
// in the same page as their predecessor is demoted leaves nobody to keep. Before the page the
// office's values go back into every kept row, so the page merges with what the office holds;
// after it, when no active super administrator is left, the one that was here stays one here. As
// soon as another active super administrator exists here (a later page, or one made or promoted on
// this PC), the office's values stay and nothing is kept.
//
// Inside a job on the database worker and its transaction.
class KeptSuperAdmin {
public:
    // Notes who is an active super administrator here now, the kept ones included, then puts the
    // office's values back into the kept rows. Made before a page is written, or right after an
    // edit of users here.
    explicit KeptSuperAdmin(SqlConnection& connection);
    KeptSuperAdmin(const KeptSuperAdmin&) = delete;
    KeptSuperAdmin& operator=(const KeptSuperAdmin&) = delete;

    // Keeps one of those noted when no active super administrator is left. Answers every super
    // administrator kept on this PC now, for the person at the PC to read.
    std::vector<UserNotice> settle();

    // The SQL condition, on a row of `users`, that leaves out the rows kept here.
    static QString notKeptSql();

private:
    struct Noted {
        QString uuid;
        std::optional<QString> roleUuid;
    };
    void restore(const QString& uuid, const QString& entry);
    void keep(const Noted& noted);

    SqlConnection& connection_;
    std::vector<Noted> noted_;
};

}  // namespace virav
