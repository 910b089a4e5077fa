#include "features/common/line_icons.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

using namespace virav;

namespace {

// The icon drawn directly, as a button's icon would look without any reuse.
QImage drawnDirectly(LineIcon icon, const QColor& color, int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paintLineIcon(painter, icon, QRectF(0, 0, size, size), color);
    painter.end();
    return image;
}

QImage fromIcon(const QIcon& icon, int size)
{
    return icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

class TestLineIcons : public QObject {
    Q_OBJECT

private slots:
    void anIconAskedForAgainIsTheSameDrawing_data();
    void anIconAskedForAgainIsTheSameDrawing();
};

void TestLineIcons::anIconAskedForAgainIsTheSameDrawing_data()
{
    // A first icon is asked for, then a second that differs from it in one respect only: the second
    // must be its own drawing, never the first one reused.
    QTest::addColumn<LineIcon>("firstIcon");
    QTest::addColumn<QColor>("firstColor");
    QTest::addColumn<int>("firstSize");
    QTest::addColumn<LineIcon>("secondIcon");
    QTest::addColumn<QColor>("secondColor");
    QTest::addColumn<int>("secondSize");
    const QColor navy(0x13, 0x29, 0x4B);
    QTest::newRow("another picture") << LineIcon::Wallet << navy << 18 << LineIcon::Timer << navy << 18;
    QTest::newRow("another colour") << LineIcon::Wallet << navy << 18 << LineIcon::Wallet << QColor(Qt::red) << 18;
    QTest::newRow("another size") << LineIcon::Wallet << navy << 18 << LineIcon::Wallet << navy << 24;
    QTest::newRow("the same again") << LineIcon::Wallet << navy << 18 << LineIcon::Wallet << navy << 18;
}

void TestLineIcons::anIconAskedForAgainIsTheSameDrawing()
{
    QFETCH(LineIcon, firstIcon);
    QFETCH(QColor, firstColor);
    QFETCH(int, firstSize);
    QFETCH(LineIcon, secondIcon);
    QFETCH(QColor, secondColor);
    QFETCH(int, secondSize);
    QCOMPARE(fromIcon(lineIcon(firstIcon, firstColor, firstSize), firstSize),
             drawnDirectly(firstIcon, firstColor, firstSize));
    QCOMPARE(fromIcon(lineIcon(secondIcon, secondColor, secondSize), secondSize),
             drawnDirectly(secondIcon, secondColor, secondSize));
    // Asked for once more, the first is still its own drawing.
    QCOMPARE(fromIcon(lineIcon(firstIcon, firstColor, firstSize), firstSize),
             drawnDirectly(firstIcon, firstColor, firstSize));
}

QTEST_MAIN(TestLineIcons)
#include "tst_line_icons.moc"
