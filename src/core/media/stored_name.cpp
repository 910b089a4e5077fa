#include "core/media/stored_name.h"

#include "core/media/media_file_types.h"

#include <QRegularExpression>

namespace virav::stored_name {

QString make(const QString& uuid, const QString& extension)
{
    return uuid + QLatin1Char('.') + extension;
}

bool namesCopyOf(QStringView name, QStringView uuid)
{
    static const QRegularExpression form(
        QStringLiteral("\\A([0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12})\\.([a-z]{1,5})\\z"));
    const QRegularExpressionMatch match = form.match(name.toString());
    // The stem must be the row's own uuid: uuids are unique, so no row can reach the copy of
    // another (a pulled row may carry any stored name).
    return match.hasMatch() && match.capturedView(1) == uuid && media_types::isAllowed(match.captured(2));
}

}  // namespace virav::stored_name
