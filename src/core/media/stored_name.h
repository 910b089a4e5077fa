#pragma once

#include <QString>
#include <QStringView>

namespace virav::stored_name {

// The name the library gives a stored copy: the file row's uuid, a dot and the lower-case
// extension.
QString make(const QString& uuid, const QString& extension);

// Whether a name is one make() writes for the row with that uuid: the row's own uuid (lower-case,
// in its usual form), a dot and an allowed lower-case extension. Anything else (empty, ".", "..",
// a path, a drive, a NUL, another row's uuid, another stem) names no copy of this row, so a row
// written elsewhere can lead a file operation neither out of the store folder nor to the copy of
// another row.
bool namesCopyOf(QStringView name, QStringView uuid);

}  // namespace virav::stored_name
