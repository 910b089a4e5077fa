#pragma once

#include <QString>
#include <QStringView>

namespace virav::export_name {

// The file name a save dialog proposes for a copy of a library file: the last component of its
// display name as one plain name, with no folder, drive or home-folder part, so that accepting
// the proposal writes into the folder the dialog shows. Characters that no file name may hold
// become "_". When nothing usable is left (empty, ".", ".."), the fallback (the stored name) is
// taken the same way, and then "file".
QString propose(QStringView displayName, QStringView fallback);

}  // namespace virav::export_name
