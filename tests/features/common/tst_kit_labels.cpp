/*
 * Checks that the kit's labels, buttons, table, tiles, message bar and dialogs show strings as
 * given, never as Qt rich text. markupShowsAsTyped builds each label kind inside one exposed host
 * and compares both its text and its PlainText format with the input. markupInTooltipsShowsAsTyped
 * builds every widget that can carry such a string in a tooltip, shows them together so layouts
 * cut the long ones, then reads each tooltip back through test::shownText. longErrorShowsWhole
 * shows a long LoadStateView error at two sizes and checks that it wraps and stays inside the
 * view. The data rows mix tags, entities and a whole HTML document, so any widget left to
 * auto-detect rich text would restyle the string or drop part of it.
 */
#include "features/common/confirm_dialog.h"
#include "features/common/data_table_view.h"
#include "features/common/dialog_parts.h"
#include "features/common/elided_label.h"
#include "features/common/form_dialog.h"
#include "features/common/load_state_view.h"
#include "features/common/message_bar.h"
#include "features/common/row_table_model.h"
#include "features/common/styled_label.h"
#include "features/common/text_button.h"
#include "features/common/tile_list.h"
#include "support/ui/gallery.h"
#include "support/ui/shown_text.h"
#include "support/ui/widget_lookup.h"

#include <QCheckBox>
#include <QHelpEvent>
#include <QLabel>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

using namespace virav;

// The kit's labels show names, merged messages and error texts as written, and an error as a whole.
class TestKitLabels : public QObject {
    Q_OBJECT

private slots:
    void markupShowsAsTyped_data();
    void markupShowsAsTyped();
    void markupInTooltipsShowsAsTyped_data();
    void markupInTooltipsShowsAsTyped();
    void longErrorShowsWhole_data();
    void longErrorShowsWhole();
};

namespace {

// Fills the current data table, so it must run inside a _data slot: QTest::addColumn and newRow
// act on the table of the data function that is running.
void hostileTexts()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("placeholder") << QStringLiteral("visit our office at <Address> or call");
    QTest::newRow("picture and big red words")
        << QStringLiteral("<img src=\"file:///etc/hostname\"><b><font color=red size=6>PAID IN FULL</font></b>");
    QTest::newRow("bold name") << QStringLiteral("<b>Boss</b>");
    QTest::newRow("document") << QStringLiteral("<!DOCTYPE html><html><body>Hi</body></html>");
    QTest::newRow("entities") << QStringLiteral("Tom &amp; Jerry &lt;3 a<b");
    QTest::newRow("plain") << QStringLiteral("Maria Clara & Sons");
}

// Row type for RowTableModel: key feeds the model's key function, and text fills the cells and the
// first column's tooltips.
struct Note {
    QString key;
    QString text;
};

// FormDialog with no parent whose heading is set at construction, so the test can show a dialog
// with a chosen heading and nothing else.
class HeadedDialog : public FormDialog {
public:
    explicit HeadedDialog(const QString& heading) : FormDialog(nullptr) { setHeading(heading); }
};

// What the tooltip shown for a hover over the cell holds, as a person reads it; "" for none.
QString cellTooltip(DataTableView& table, const QModelIndex& index)
{
    // Any tooltip left from an earlier call is closed first; otherwise isVisible at the end could
    // see the old tip and the returned text would not prove that this hover opened one.
    QToolTip::hideText();
    if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
        return QStringLiteral("(the previous tooltip never closed)");
    // The hover point is the cell's centre in viewport coordinates; QHelpEvent takes both that
    // local point and the global one, which QToolTip uses to place the tip.
    const QPoint at = table.visualRect(index).center();
    QHelpEvent event(QEvent::ToolTip, at, table.viewport()->mapToGlobal(at));
    // sendEvent delivers synchronously, so by the next line the tooltip is either up or not, with
    // no waiting.
    QCoreApplication::sendEvent(table.viewport(), &event);
    // An empty result when no tip opened compares unequal to every non-empty expected text, so a
    // missing tooltip fails the caller's check.
    return QToolTip::isVisible() ? test::shownText(QToolTip::text()) : QString();
}

}  // namespace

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
    // The host is far wider than any test string so the 1900-pixel ElidedLabel has no reason to
    // elide, and its text() can be compared with the whole input.
    host.resize(2000, 200);
    host.show();
    // Waiting for exposure means the later sizes and elision are worked out against a real window.
    QVERIFY(QTest::qWaitForWindowExposed(&host));

    ElidedLabel elided(&host);
    elided.setFullText(text);
    elided.show();
    elided.resize(1900, 40);
    // The format is checked as well as the text, because a label in AutoText returns the same
    // text() while rendering a tag-like string as markup.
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
    // The bar's own text() must give the message without the zero-width spaces, so code reading
    // the bar gets the string it passed in.
    QCOMPARE(bar.text(), text);

    // The error label is found by its object name, and its shown text is the input behind an
    // "Error: " prefix, still as plain text.
    LoadStateView states(new QWidget, new QWidget, &host);
    states.showError(text);
    auto* error = test::child<QLabel>(states, QStringLiteral("loadError"));
    QCOMPARE(error->textFormat(), Qt::PlainText);
    QCOMPARE(error->text(), QStringLiteral("Error: ") + text);

    // A tooltip is read as markup whenever it looks like markup: what it renders is the text itself.
    const QString tip = elided.toolTip();
    QTextDocument rendered;
    // This follows QToolTip's own rule: a tip that mightBeRichText is rendered as HTML, so the
    // check passes only when the tip is built so that rendering it gives back the literal input,
    // including text such as a lone "a<b".
    if (Qt::mightBeRichText(tip))
        rendered.setHtml(tip);
    else
        rendered.setPlainText(tip);
    QCOMPARE(rendered.toPlainText(), text);
}

void TestKitLabels::markupInTooltipsShowsAsTyped_data()
{
    // Reuses the shared rows; unlike markupShowsAsTyped_data they include a bold name and a bold,
    // coloured line behind an image tag.
    hostileTexts();
}

// Every tooltip of the kit that may carry a name, an imported text or a server's words reads as
// the text itself: never bold, never a picture, never a word lost to a "tag".
void TestKitLabels::markupInTooltipsShowsAsTyped()
{
    QFETCH(QString, text);
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    host.resize(500, 400);

    // The text passed to iconButton becomes the button's tooltip, which must read back exactly as
    // the input.
    QToolButton* button = iconButton(LineIcon::Edit, text, 0xFF000000, 18, &host);
    layout->addWidget(button);
    QCOMPARE(test::shownText(button->toolTip()), text);

    // A check box too narrow for its text.
    QCheckBox* box =
        themedCheckBox(QStringLiteral("box"), text + QString(80, QLatin1Char('x')), AppTheme::light().body, &host);
    layout->addWidget(box);

    // The first column uses the text as its heading with headingAsToolTip, and as each cell's
    // tooltip; the second, "Cut", is fixed at 60 pixels and appends 200 'W's, so the view has to
    // cut it even though no toolTip function is given for that column.
    RowTableModel<Note> model;
    model.setColumns({.key = [](const Note& n) { return n.key; },
                      .columns = {{.heading = text,
                                   .headingAsToolTip = true,
                                   .text = [](const Note& n) { return n.text; },
                                   .toolTip = [](const Note& n) { return n.text; }},
                                  {.heading = QStringLiteral("Cut"),
                                   .text = [](const Note& n) { return n.text + QString(200, QLatin1Char('W')); },
                                   .width = {.fixed = 60}}}});
    model.setRows({{QStringLiteral("a"), text}});
    // Model-level tooltips are read straight from data() and headerData(), without a view.
    QCOMPARE(test::shownText(model.data(model.index(0, 0), Qt::ToolTipRole).toString()), text);
    QCOMPARE(test::shownText(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).toString()), text);
    auto* table = new DataTableView(&host);
    table->setModel(&model);
    // The view gets the same 60-pixel fixed width for column 1; the empty entry leaves column 0
    // with its default look.
    table->setColumnLooks({{}, {.width = {.fixed = 60}}});
    layout->addWidget(table);

    TileListView tiles;
    tiles.setTiles({Tile{.title = QStringLiteral("a tile"), .toolTip = text}});
    // The tile list is never shown; its tooltip is read through the tiles() model at row 0.
    QCOMPARE(test::shownText(tiles.tiles().data(tiles.tiles().index(0, 0), Qt::ToolTipRole).toString()), text);

    MessageBar bar(&host);
    layout->addWidget(&bar);
    // 400 extra 'y's make the message too long for a 500-pixel bar, so its label's tooltip has to
    // carry the whole message, hostile start included.
    const QString longMessage = text + QLatin1Char(' ') + QString(400, QLatin1Char('y'));
    bar.showMessage(longMessage, MessageBar::Tone::Error);

    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    test::settleLayouts();
    // Proves the 80 added 'x's squeezed the check box below its size hint; only then does its
    // tooltip have to give the full box text.
    QVERIFY(box->width() < box->sizeHint().width());
    QCOMPARE(test::shownText(box->toolTip()), box->text());
    QCOMPARE(test::shownText(test::child<QLabel>(bar, QStringLiteral("messageText"))->toolTip()), longMessage);
    // Unlike column 0, this tooltip comes from the view and not the model, so it is read by
    // sending a real hover event through cellTooltip.
    QCOMPARE(cellTooltip(*table, model.index(0, 1)), text + QString(200, QLatin1Char('W')));

    // A dialog's heading too long for the dialog shows whole in its tooltip.
    const QString title = text + QLatin1Char(' ') + QString(300, QLatin1Char('z'));
    HeadedDialog headed(title);
    headed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&headed));
    auto* heading = test::child<QLabel>(headed, QStringLiteral("dialogTitle"));
    // U+2026 is the ellipsis the heading ends with once it is elided.
    QVERIFY(heading->text().endsWith(QChar(0x2026)));
    // chopped(1) drops the ellipsis; what remains must be a prefix of the title, so elision cut
    // only the end and the shown part stayed literal.
    QVERIFY(title.startsWith(test::shownText(heading->text(), heading->textFormat()).chopped(1)));
    QCOMPARE(test::shownText(heading->toolTip()), title);

    // The confirm dialog is not shown; its message label, found as "confirmText", must read
    // exactly as the input.
    ConfirmDialog confirm(QStringLiteral("Remove?"), text, QStringLiteral("Remove"), ConfirmDialog::Kind::Destructive);
    auto* said = test::child<QLabel>(confirm, QStringLiteral("confirmText"));
    QCOMPARE(test::shownText(said->text(), said->textFormat()), text);
}

void TestKitLabels::longErrorShowsWhole_data()
{
    // The narrow size forces more lines from the same message than the wide one.
    QTest::addColumn<QSize>("size");
    QTest::newRow("table card") << QSize(640, 320);
    QTest::newRow("narrow") << QSize(260, 320);
}

void TestKitLabels::longErrorShowsWhole()
{
    QFETCH(QSize, size);
    // Three sentences, too long for one line at either width, so the label has to wrap.
    const QString message = QStringLiteral(
        "The agent rate could not be read because the commission table is missing. The database may be from a "
        "newer version of the application. Restore a backup or ask the office administrator to upgrade this PC.");
    LoadStateView states(new QWidget, new QWidget);
    states.resize(size);
    states.show();
    QVERIFY(QTest::qWaitForWindowExposed(&states));
    // The error is shown only after the view is on screen, so the layout must respond to a change
    // after the first show, not just lay out the first time.
    states.showError(message);
    test::settleLayouts();

    auto* error = test::child<QLabel>(states, QStringLiteral("loadError"));
    QCOMPARE(states.showing(), LoadStateView::Showing::Error);
    QCOMPARE(error->text(), QStringLiteral("Error: ") + message);
    QVERIFY(error->wordWrap());
    // The text wraps to several lines, and the label is as tall as its lines at its width.
    const int lineHeight = error->fontMetrics().lineSpacing();
    // heightForWidth gives the height the wrapped text needs at the label's current width; needing
    // more than two line spacings means at least three lines, e.g. with a 16-pixel spacing
    // anything over 32.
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

// QTEST_MAIN creates the QApplication the widgets need, then runs each slot once per row of its
// _data function.
QTEST_MAIN(TestKitLabels)
#include "tst_kit_labels.moc"
