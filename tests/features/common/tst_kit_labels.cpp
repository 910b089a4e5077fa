#include "features/common/elided_label.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/styled_label.h"
#include "support/ui/gallery.h"
#include "support/ui/widget_lookup.h"

#include <QLabel>
#include <QTest>
#include <QTextDocument>

using namespace virav;

// The kit's labels show names, merged messages and error texts as written, and an error as a whole.
class TestKitLabels : public QObject {
    Q_OBJECT

private slots:
    void markupShowsAsTyped_data();
    void markupShowsAsTyped();
    void longErrorShowsWhole_data();
    void longErrorShowsWhole();
};

void TestKitLabels::markupShowsAsTyped_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("placeholder") << QStringLiteral("visit our office at <Address> or call");
    QTest::newRow("italics") << QStringLiteral("<i>Dear</i> <CH Name>");
    QTest::newRow("local image") << QStringLiteral("<img src=\"file:///etc/hostname\"> pay now");
    QTest::newRow("document") << QStringLiteral("<!DOCTYPE html><html><body>Hi</body></html>");
    QTest::newRow("entities") << QStringLiteral("Tom &amp; Jerry &lt;3 a<b");
    QTest::newRow("plain") << QStringLiteral("Maria Clara & Sons");
}

void TestKitLabels::markupShowsAsTyped()
{
    QFETCH(QString, text);
    QWidget host;
    host.resize(2000, 200);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    ElidedLabel elided(&host);
    elided.setFullText(text);
    elided.show();
    elided.resize(1900, 40);
    QCOMPARE(elided.textFormat(), Qt::PlainText);
    QCOMPARE(elided.text(), text);

    QLabel* styled = styledLabel(text, TextRole::Body, &host);
    QCOMPARE(styled->textFormat(), Qt::PlainText);
    QCOMPARE(styled->text(), text);

    MessageBar bar(&host);
    bar.showMessage(text, MessageBar::Tone::Neutral);
    auto* shown = test::child<QLabel>(bar, QStringLiteral("messageText"));
    QCOMPARE(shown->textFormat(), Qt::PlainText);
    // A long run of characters may break anywhere: zero-width spaces mark where, and nothing else
    // differs.
    QCOMPARE(QString(shown->text()).remove(QChar(0x200B)), text);
    QCOMPARE(bar.text(), text);

    LoadStateView states(new QWidget, new QWidget, &host);
    states.showError(text);
    auto* error = test::child<QLabel>(states, QStringLiteral("loadError"));
    QCOMPARE(error->textFormat(), Qt::PlainText);
    QCOMPARE(error->text(), QStringLiteral("Error: ") + text);

    // A tooltip is read as markup whenever it looks like markup: what it renders is the text itself.
    const QString tip = elided.toolTip();
    QTextDocument rendered;
    if (Qt::mightBeRichText(tip))
        rendered.setHtml(tip);
    else
        rendered.setPlainText(tip);
    QCOMPARE(rendered.toPlainText(), text);
}

void TestKitLabels::longErrorShowsWhole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("table card") << QSize(640, 320);
    QTest::newRow("narrow") << QSize(260, 320);
}

void TestKitLabels::longErrorShowsWhole()
{
    QFETCH(QSize, size);
    const QString message = QStringLiteral(
        "The agent rate could not be read because the commission table is missing. The database may be from a "
        "newer version of the application. Restore a backup or ask the office administrator to upgrade this PC.");
    LoadStateView states(new QWidget, new QWidget);
    states.resize(size);
    states.show();
    QVERIFY(QTest::qWaitForWindowExposed(&states));
    states.showError(message);
    test::settleLayouts();

    auto* error = test::child<QLabel>(states, QStringLiteral("loadError"));
    QCOMPARE(states.showing(), LoadStateView::Showing::Error);
    QCOMPARE(error->text(), QStringLiteral("Error: ") + message);
    QVERIFY(error->wordWrap());
    // The text wraps to several lines, and the label is as tall as its lines at its width.
    const int lineHeight = error->fontMetrics().lineSpacing();
    const int needed = error->heightForWidth(error->width());
    QVERIFY2(needed > 2 * lineHeight, qPrintable(QStringLiteral("needs %1").arg(needed)));
    QVERIFY2(error->height() >= needed,
             qPrintable(QStringLiteral("%1 high, its lines need %2").arg(error->height()).arg(needed)));
    // And all of it lies inside the view.
    const QRect inView(error->mapTo(&states, QPoint(0, 0)), error->size());
    QVERIFY2(states.rect().contains(inView), qPrintable(QStringLiteral("label at %1,%2 %3x%4")
                                                            .arg(inView.x())
                                                            .arg(inView.y())
                                                            .arg(inView.width())
                                                            .arg(inView.height())));
}

QTEST_MAIN(TestKitLabels)
#include "tst_kit_labels.moc"
