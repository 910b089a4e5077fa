#pragma once

#include <QStringList>

namespace virav {
class AppDatabase;
}

namespace virav::bench {

// A team of staff, one in ten a supervisor and the rest agents, each with one closed time card a
// day for days days from 1 January 2025: in at 08:00 plus a minute per person, out eight hours and
// up to half an hour later, with a note every seventh day. Returns the staff's uuids in order.
QStringList fillTeam(AppDatabase& db, int staff, int days);

}  // namespace virav::bench
