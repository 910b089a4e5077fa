#include "support/ui/gallery.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QTest>
#include <QWidget>

namespace virav::test {

bool saveGalleryShot(QWidget& widget, const QString& name, QSize size)
{
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gallery"));
    QDir().mkpath(folder);
    if (size.isValid())
        widget.resize(size);
    widget.show();
    if (!QTest::qWaitForWindowExposed(&widget)) {
        QTest::qFail(qPrintable(name + QStringLiteral(": the window was never shown")), __FILE__, __LINE__);
        return false;
    }
    QTest::qWait(300);
    const QImage image = widget.grab().toImage();
    if (image.isNull() || !image.save(QDir(folder).filePath(name + QStringLiteral(".png")))) {
        QTest::qFail(qPrintable(name + QStringLiteral(": the picture could not be saved")), __FILE__, __LINE__);
        return false;
    }
    return true;
}

}  // namespace virav::test
