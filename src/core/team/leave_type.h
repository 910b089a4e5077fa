#pragma once

#include <QString>
#include <QStringList>

namespace virav::leave_type {

// The leave type codes in the order the filing dialog offers them.
QStringList codes();

// The text shown for a code; a code outside the five is shown as stored.
QString label(const QString& code);

}  // namespace virav::leave_type
