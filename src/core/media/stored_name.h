#pragma once

#include <QString>
#include <QStringView>

namespace virav::stored_name {

// The name the library gives a stored copy: the file row's uuid, a dot and the lower-case
// extension.
QString make(const QString& uuid, const QString& extension);

// Whether a name has exactly the form make() writes: a lower-case uuid, a dot and an allowed
// extension. Anything else (empty, ".", "..", a path, a drive, a NUL, another stem) names no copy,
// so a row written elsewhere can never lead a file operation out of the store folder.
bool isValid(QStringView name);

}  // namespace virav::stored_name
