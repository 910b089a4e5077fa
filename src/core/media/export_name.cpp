#include "core/media/export_name.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <algorithm>

namespace virav::export_name {
namespace {

// The last component of a name as a plain file name, or empty when nothing usable is left.
QString plainName(QStringView name)
{
    const qsizetype cut = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    QString plain = name.mid(cut + 1).toString();
    // A colon makes a drive ("C:name") or a second stream of a file; the others cannot be in a
    // name on every system, and "*" or "?" would turn a typed name into a filter in the dialog.
    static constexpr QStringView kRefused = u":*?\"<>|";
    for (QChar& c : plain) {
        if (kRefused.contains(c) || c.category() == QChar::Other_Control)
            c = u'_';
    }
    plain = plain.trimmed();
    // The dialog reads a leading "~" as a home folder ("~root" is root's).
    while (plain.startsWith(u'~'))
        plain = plain.mid(1).trimmed();
    // Dots alone name the folder itself or its parent (Windows drops trailing dots and blanks).
    if (std::all_of(plain.cbegin(), plain.cend(), [](QChar c) { return c == u'.' || c == u' '; }))
        return {};
    // A device name of Windows ("NUL.txt", "com1") writes to the device, not into the folder.
    static const QRegularExpression device(QStringLiteral("\\A(con|prn|aux|nul|com[1-9]|lpt[1-9])(\\..*)?\\z"),
                                           QRegularExpression::CaseInsensitiveOption);
    if (device.match(plain).hasMatch())
        plain.prepend(u'_');
    return plain;
}

}  // namespace

QString propose(QStringView displayName, QStringView fallback)
{
    for (const QStringView candidate : {displayName, fallback}) {
        QString plain = plainName(candidate);
        if (!plain.isEmpty())
            return plain;
    }
    return QCoreApplication::translate("virav::export_name", "file");
}

}  // namespace virav::export_name
