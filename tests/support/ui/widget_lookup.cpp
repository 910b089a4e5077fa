/*
 * Finds a named descendant of a required class for tests, and turns its absence into an exception
 * with a readable message.
 */
#include "support/ui/widget_lookup.h"

namespace virav::test {

QObject* requireDescendant(const QObject& root, const QString& objectName, const char* className)
{
    const QList<QObject*> found = root.findChildren<QObject*>(objectName);
    for (QObject* candidate : found) {
        // The first match by name that inherits className wins; same-named objects of other
        // classes are passed over.
        if (candidate->inherits(className))
            return candidate;
    }
    throw std::runtime_error(QStringLiteral("no %1 named \"%2\" under %3")
                                 .arg(QLatin1String(className), objectName, root.objectName())
                                 .toStdString());
}

}  // namespace virav::test
