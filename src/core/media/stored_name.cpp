#include "core/media/stored_name.h"

#include "core/media/media_file_types.h"

#include <QRegularExpression>

namespace virav::stored_name {

QString make(const QString& uuid, const QString& extension)
{
    return uuid + QLatin1Char('.') + extension;
}

bool isValid(QStringView name)
{
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\.([a-z]{1,5})\\z"));
    const QRegularExpressionMatch match = form.match(name.toString());
    return match.hasMatch() && media_types::isAllowed(match.captured(1));
}

}  // namespace virav::stored_name
