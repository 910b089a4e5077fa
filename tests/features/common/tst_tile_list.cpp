/*
 * Tests TileListView, a list that draws each Tile through TileDelegate and lays widgets over the
 * tiles: a row-action strip that stands on one tile, reported by actionRow, and footers placed
 * with setFooter. The tests cover how setTiles keeps the current tile and the strip's row across a
 * reload by matching keys, how a tile opens by click, key or accessible press, what the
 * accessibility tree shows for tiles and the controls over them, and how TileDelegate's heights
 * and insets follow a tile's width, card, chevron and trailing text. The helper structs build a
 * shown view with its strip already set.
 */
#include "features/common/pill.h"
#include "features/common/tile_list.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace virav;

class TestTileList : public QObject {
    Q_OBJECT

private slots:
    void currentTileSurvivesAReload_data();
    void currentTileSurvivesAReload();
    void footersGoWithTheNextList();
    void aTileOpensByClickOrKey();
    void theStripStandsOnACardClearOfItsChevron();
    void aPressedRowActionKeepsItsRowAcrossAReload();
    void aNarrowTileMovesItsAmountUnderALongTitle_data();
    void aNarrowTileMovesItsAmountUnderALongTitle();
    void tilesTakeTheirHeightsAgainWhenTheWidthChanges();
    void tilesAreListItemsThatOpen();
    void controlsOverTheTilesAreInTheTree_data();
    void controlsOverTheTilesAreInTheTree();
    void aFocusedFooterControlBringsItsTileIntoView();
};

namespace {

// One tile per key; an empty key list entry gives an unkeyed tile titled by its place.
std::vector<Tile> tileListOf(const QStringList& keys, bool keyed = true)
{
    // Every tile gets one caption line under its title; with keyed false the key stays empty, so a
    // reload cannot match tiles to earlier ones.
    std::vector<Tile> tiles;
    for (const QString& key : keys) {
        Tile tile;
        tile.key = keyed ? key : QString();
        tile.title = key;
        tile.titleStyle = AppTheme::light().bodyStrong;
        tile.lines.push_back({QStringLiteral("about ") + key, 0, AppTheme::light().caption, 2});
        tiles.push_back(std::move(tile));
    }
    return tiles;
}

struct TileListWindow {
    TileListView view;
    // Kept so tests can read where the view placed the strip after each reload.
    QLabel* actions = new QLabel(QStringLiteral("actions"));

    TileListWindow()
    {
        view.setRowActions(actions);
        view.resize(400, 300);
        view.show();
    }

    QString currentTitle() const
    {
        const QModelIndex current = view.currentIndex();
        // An invalid current index reads as an empty title, which the reload data uses for "no
        // current tile".
        return current.isValid() ? view.tiles().rowAt(current.row()).title : QString();
    }
};

// The first interface under root, depth first, with this name and role.
QAccessibleInterface* findInTree(QAccessibleInterface* root, const QString& name, QAccessible::Role role)
{
    // Depth first: this node is checked before its children, and children in index order, so the
    // first match in that order is returned.
    if (root->text(QAccessible::Name) == name && root->role() == role)
        return root;
    for (int i = 0; i < root->childCount(); ++i) {
        // A child that gives no interface is skipped rather than followed.
        if (QAccessibleInterface* child = root->child(i)) {
            if (QAccessibleInterface* found = findInTree(child, name, role))
                return found;
        }
    }
    return nullptr;
}

// A list of a, b, c whose b carries a footer of a badge and a button, with a strip of one button.
struct ListWithControls {
    TileListView view;
    // Kept so tests can find these controls by name in the accessibility tree.
    QToolButton* toggle = nullptr;
    QPushButton* approve = nullptr;

    ListWithControls()
    {
        auto* strip = new QWidget;
        toggle = new QToolButton(strip);
        toggle->setText(QStringLiteral("Toggle"));
        // The strip has no layout, so it is sized to its one button by hand.
        strip->resize(toggle->sizeHint());
        view.setRowActions(strip);
        std::vector<Tile> tiles = tileListOf({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // Only b reserves footer height, and only row 1 is given a footer widget below.
        tiles[1].footerHeight = 30;
        view.setTiles(tiles);
        auto* footer = new QWidget;
        auto* layout = new QHBoxLayout(footer);
        layout->addWidget(new Pill(QStringLiteral("Admin"), 0xFF3366AA, AppTheme::light().captionBold, footer));
        approve = new QPushButton(QStringLiteral("Approve"), footer);
        layout->addWidget(approve);
        view.setFooter(1, footer);
        view.resize(400, 300);
        view.show();
    }
};

}  // namespace

void TestTileList::tilesAreListItemsThatOpen()
{
    ListWithControls w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&w.view);
    // The view is exposed as a list whose first three children are its tiles.
    QCOMPARE(list->role(), QAccessible::List);
    for (int row = 0; row < 3; ++row) {
        QAccessibleInterface* tile = list->child(row);
        QVERIFY(tile);
        QCOMPARE(tile->role(), QAccessible::ListItem);
        QCOMPARE(tile->text(QAccessible::Name), w.view.tiles().rowAt(row).accessibleText());
        // Each tile must name the list as its parent and sit at its own row among the list's
        // children, so the tree reads the same downwards and upwards.
        QCOMPARE(tile->parent(), list);
        QCOMPARE(list->indexOfChild(tile), row);
    }
    QSignalSpy opened(&w.view, &TileListView::rowOpened);
    // Pressing the third tile's accessible action must open row 2 and make it the current row.
    list->child(2)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.front().front().toInt(), 2);
    QCOMPARE(w.view.currentIndex().row(), 2);
    // The focused tile is the list's focus child.
    w.view.setFocus();
    // Focus arrives through window events, so the test waits for it before asking for the focus
    // child.
    QTRY_VERIFY(w.view.hasFocus());
    QVERIFY(list->focusChild());
    QCOMPARE(list->focusChild()->text(QAccessible::Name), w.view.tiles().rowAt(2).accessibleText());
    QVERIFY(list->focusChild()->state().focused);
}

void TestTileList::controlsOverTheTilesAreInTheTree_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QAccessible::Role>("role");

    QTest::newRow("footer button") << "Approve" << QAccessible::Button;
    // The Pill in b's footer is expected as static text named by its label.
    QTest::newRow("footer badge") << "Admin" << QAccessible::StaticText;
    QTest::newRow("row action") << "Toggle" << QAccessible::Button;
}

void TestTileList::controlsOverTheTilesAreInTheTree()
{
    QFETCH(QString, name);
    QFETCH(QAccessible::Role, role);
    ListWithControls w;
    QVERIFY(QTest::qWaitForWindowExposed(&w.view));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&w.view);
    QAccessibleInterface* control = findInTree(list, name, role);
    QVERIFY(control);
    // Its parents lead back to the list, each one counting it among its children.
    QAccessibleInterface* at = control;
    // The step bound stops a parent chain that never reaches the list; the comparison after the
    // loop then fails.
    for (int step = 0; at != list && step < 5; ++step) {
        QAccessibleInterface* parent = at->parent();
        QVERIFY(parent);
        // indexOfChild and child must agree, so each step up can be walked back down to the same
        // interface.
        QVERIFY(parent->indexOfChild(at) >= 0);
        QCOMPARE(parent->child(parent->indexOfChild(at)), at);
        at = parent;
    }
    QCOMPARE(at, list);
}

void TestTileList::aFocusedFooterControlBringsItsTileIntoView()
{
    TileListView view;
    QStringList keys;
    for (int i = 0; i < 30; ++i)
        keys << QStringLiteral("tile %1").arg(i);
    std::vector<Tile> tiles = tileListOf(keys);
    // Thirty tiles, each with a 30-pixel footer, in a view 200 pixels high put row 20 well below
    // the first screen, which the check before the focus change confirms.
    for (Tile& tile : tiles)
        tile.footerHeight = 30;
    view.setTiles(tiles);
    std::vector<QPushButton*> buttons;
    for (int row = 0; row < 30; ++row) {
        buttons.push_back(new QPushButton(QStringLiteral("Act %1").arg(row)));
        view.setFooter(row, buttons.back());
    }
    view.resize(400, 200);
    view.show();
    // Focus only moves within an active window, so the test waits for activation and not just for
    // exposure.
    QVERIFY(QTest::qWaitForWindowActive(&view));
    const auto seen = [&view](int row) {
        // A tile counts as seen only when its whole rect lies inside the viewport.
        return view.viewport()->rect().contains(view.visualRect(view.tiles().index(row, 0)));
    };
    QVERIFY(!seen(20));

    // Tabbing into row 20's footer button must scroll down to its tile; backtabbing to row 0's
    // must scroll back up.
    buttons[20]->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(seen(20));
    buttons[0]->setFocus(Qt::BacktabFocusReason);
    QTRY_VERIFY(seen(0));
}

void TestTileList::currentTileSurvivesAReload_data()
{
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QString>("expectedCurrent");  // empty: no current tile
    // The row the strip must stand on after the reload.
    QTest::addColumn<int>("expectedActionRow");
    const QStringList abc{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    QTest::newRow("same tiles") << true << abc << "b" << abc << "b" << 1;
    QTest::newRow("reordered") << true << abc << "b" << QStringList{"c", "b", "a"} << "b" << 1;
    // Two new tiles in front move b from row 1 to row 3, and the strip goes with it.
    QTest::newRow("new tiles before it") << true << abc << "b" << QStringList{"x", "y", "a", "b"} << "b" << 3;
    QTest::newRow("tiles before it gone") << true << abc << "c" << QStringList{"c"} << "c" << 0;
    // When the current key is gone, the tile before it becomes current: b stood after a, so a at
    // row 0.
    QTest::newRow("current gone: the tile before it") << true << abc << "b" << QStringList{"a", "c"} << "a" << 0;
    // Without keys nothing is matched: no tile stays current and the strip returns to row 0.
    QTest::newRow("unkeyed tiles start afresh") << false << abc << "b" << abc << "" << 0;
}

void TestTileList::currentTileSurvivesAReload()
{
    QFETCH(bool, keyed);
    QFETCH(QStringList, before);
    QFETCH(QString, current);
    QFETCH(QStringList, after);
    QFETCH(QString, expectedCurrent);
    QFETCH(int, expectedActionRow);
    TileListWindow w;
    w.view.setTiles(tileListOf(before, keyed));
    // The current tile is set by its place in the first list, found from its title.
    w.view.setCurrentIndex(w.view.tiles().index(int(before.indexOf(current)), 0));
    QCOMPARE(w.currentTitle(), current);

    w.view.setTiles(tileListOf(after, keyed));
    QCOMPARE(w.currentTitle(), expectedCurrent);
    QCOMPARE(w.view.actionRow(), expectedActionRow);
    QCOMPARE(w.view.tiles().rowCount(), int(after.size()));
    for (int row = 0; row < int(after.size()); ++row)
        QCOMPARE(w.view.tiles().rowAt(row).title, after.at(row));
    // The strip stands on its row's tile, also after the list has laid itself out again.
    QTRY_VERIFY(w.view.visualRect(w.view.tiles().index(expectedActionRow, 0)).contains(w.actions->geometry().center()));
}

void TestTileList::footersGoWithTheNextList()
{
    TileListWindow w;
    std::vector<Tile> tiles = tileListOf({QStringLiteral("a"), QStringLiteral("b")});
    // Only a reserves room for a footer, 24 pixels high.
    tiles[0].footerHeight = 24;
    w.view.setTiles(tiles);
    auto* footer = new QLabel(QStringLiteral("footer"));
    w.view.setFooter(0, footer);
    QVERIFY(w.view.indexWidget(w.view.tiles().index(0, 0)));

    // The same tiles again, without footers this time: the kept row does not keep its old one.
    w.view.setTiles(tileListOf({QStringLiteral("a"), QStringLiteral("b")}));
    // The reload gives a no footer height, so the footer placed on the earlier list must not carry
    // over to row 0.
    QVERIFY(!w.view.indexWidget(w.view.tiles().index(0, 0)));
}

void TestTileList::aTileOpensByClickOrKey()
{
    TileListWindow w;
    w.view.setTiles(tileListOf({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QSignalSpy opened(&w.view, &TileListView::rowOpened);
    const QRect second = w.view.visualRect(w.view.tiles().index(1, 0));
    // A quarter of the way in, on the tile's text and away from its right end, where the strip can
    // stand.
    const QPoint onText(second.left() + second.width() / 4, second.center().y());
    QTest::mouseClick(w.view.viewport(), Qt::LeftButton, {}, onText);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened.last().at(0).toInt(), 1);

    w.view.setFocus();
    // The click left row 1 current, so Down moves to row 2, which each of the three keys then
    // opens again.
    QTest::keyClick(&w.view, Qt::Key_Down);
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        QTest::keyClick(&w.view, key);
        QCOMPARE(opened.last().at(0).toInt(), 2);
    }
    // One click and three keys make four openings.
    QCOMPARE(opened.size(), 4);
    // Neither another button nor a key with a modifier opens a tile.
    QTest::mouseClick(w.view.viewport(), Qt::RightButton, {}, onText);
    QTest::keyClick(&w.view, Qt::Key_Return, Qt::ControlModifier);
    QCOMPARE(opened.size(), 4);
}

void TestTileList::theStripStandsOnACardClearOfItsChevron()
{
    TileListWindow w;
    std::vector<Tile> tiles = tileListOf({QStringLiteral("a"), QStringLiteral("b")});
    for (Tile& tile : tiles) {
        tile.card = true;
        tile.chevron = true;
        // Each tile reserves the strip's width so the strip can stand on it.
        tile.actionsWidth = w.actions->sizeHint().width();
    }
    // The gap under a card tile belongs to the tile's rect but not to the card drawn in it.
    const int gap = TileDelegate::gapBelow(tiles.front());
    QVERIFY(gap > 0);
    w.view.setTiles(tiles);
    w.view.setCurrentIndex(w.view.tiles().index(1, 0));
    QTRY_VERIFY(w.view.visualRect(w.view.tiles().index(1, 0)).contains(w.actions->geometry().center()));
    const QRect tile = w.view.visualRect(w.view.tiles().index(1, 0));
    // The card is the tile's rect less the gap at its bottom.
    const QRect card = tile.adjusted(0, 0, 0, -gap);
    // One pixel of slack allows for halving an odd height.
    QVERIFY(qAbs(w.actions->geometry().center().y() - card.center().y()) <= 1);
    // The chevron keeps the last TileDelegate::kPaddingX + 16 pixels of the card.
    QVERIFY(w.actions->geometry().right() < card.right() - TileDelegate::kPaddingX - 16);
    // Both sides add 1 to right(), which is one pixel short of the edge, so the difference is the
    // pixels between the strip's right edge and the card's, expected to equal actionsInset.
    QCOMPARE(card.right() + 1 - w.actions->geometry().right() - 1, TileDelegate::actionsInset(tiles.front()));
}

// The strip follows the pointer; pressing one of its controls acts on that tile, and the reload
// that the work brings must leave the strip, and the focus in it, on the same tile.
void TestTileList::aPressedRowActionKeepsItsRowAcrossAReload()
{
    TileListView view;
    auto* strip = new QWidget;
    auto* toggle = new QToolButton(strip);
    toggle->setText(QStringLiteral("toggle"));
    toggle->setFocusPolicy(Qt::StrongFocus);
    strip->resize(toggle->sizeHint());
    view.setRowActions(strip);
    view.resize(400, 300);
    view.setTiles(tileListOf({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Before the pointer moves the strip stands on row 0.
    QCOMPARE(view.actionRow(), 0);

    // Hovering the third tile must move the strip there; the hover reaches the view through
    // events, hence the wait.
    QTest::mouseMove(view.viewport(), view.visualRect(view.tiles().index(2, 0)).center());
    QTRY_COMPARE(view.actionRow(), 2);
    QTest::mouseClick(toggle, Qt::LeftButton);
    // Pressing the strip's button makes the tile it stands on the current one.
    QCOMPARE(view.currentIndex().row(), 2);

    view.setTiles(tileListOf({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // The same keys reload after the press, and the strip must stay on row 2 instead of falling
    // back to row 0.
    QCOMPARE(view.actionRow(), 2);
}

void TestTileList::aNarrowTileMovesItsAmountUnderALongTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("underTitle");
    const QString longName = QStringLiteral("Maria Anastasia Dela Cruz-Villanueva");
    QTest::newRow("a long name on a wide tile") << longName << 600 << false;
    // At 224 pixels the long name leaves no room for the amount beside it.
    QTest::newRow("a long name on a narrow tile") << longName << 224 << true;
    QTest::newRow("a name that fits beside it") << QStringLiteral("Bo") << 224 << false;
}

void TestTileList::aNarrowTileMovesItsAmountUnderALongTitle()
{
    QFETCH(QString, title);
    QFETCH(int, width);
    QFETCH(bool, underTitle);
    const AppTheme& theme = AppTheme::light();
    Tile plain;
    plain.icon = LineIcon::Calendar;
    plain.title = title;
    plain.titleStyle = theme.bodyStrong;
    plain.lines.push_back({QStringLiteral("Arrangement due"), 0, theme.caption});
    plain.chevron = true;
    // The same tile without an amount isolates the amount's effect on height: none beside the
    // title, one bodyStrong line plus 3 pixels when it drops under it.
    Tile withAmount = plain;
    withAmount.trailing = QStringLiteral("\u20B1125,000.00");
    withAmount.trailingStyle = theme.bodyStrong;
    // On a line of its own the amount makes the tile a line taller; beside the title it does not.
    const int extraLine = 3 + QFontMetrics(themeFont(theme.bodyStrong)).height();
    QCOMPARE(TileDelegate::tileHeight(withAmount, width),
             TileDelegate::tileHeight(plain, width) + (underTitle ? extraLine : 0));
}

// A tile's height follows the width it is drawn at: a scroll bar that comes with more rows narrows
// the list, a date that stood beside the title moves under the lines, and the tile grows to hold
// it rather than the next tile covering it.
void TestTileList::tilesTakeTheirHeightsAgainWhenTheWidthChanges()
{
    const AppTheme& theme = AppTheme::light();
    std::vector<Tile> tiles;
    // Twelve tiles with a long title and a trailing date, so a scroll bar can appear and narrow
    // the viewport.
    for (int i = 0; i < 12; ++i) {
        Tile tile;
        tile.key = QString::number(i);
        tile.icon = LineIcon::History;
        tile.title = QStringLiteral("import_masterlist \u00B7 collection_accounts");
        tile.titleStyle = theme.bodyStrong;
        tile.lines.push_back({QStringLiteral("System Administrator \u2014 Imported 120 accounts."), 0, theme.caption});
        tile.trailing = QStringLiteral("Dec 16, 11:58 AM");
        tiles.push_back(std::move(tile));
    }
    TileListView view;
    view.resize(700, 400);
    view.setTiles(tiles);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Each row's drawn height must equal tileHeight at the viewport's width, which leaves out the
    // scroll bar.
    const auto heightsFollowTheWidth = [&view] {
        for (int row = 0; row < view.tiles().rowCount(); ++row) {
            const int expected = TileDelegate::tileHeight(view.tiles().rowAt(row), view.viewport()->width());
            if (view.visualRect(view.model()->index(row, 0)).height() != expected)
                return false;
        }
        return true;
    };
    // Heights are laid out after the view shows, so the check is retried until they match.
    QTRY_VERIFY(heightsFollowTheWidth());
    const Tile& first = view.tiles().rowAt(0);
    // The first tile's height at 700 pixels, to compare with the narrow one.
    const int wide = TileDelegate::tileHeight(first, view.viewport()->width());
    // Narrow enough that the date no longer fits beside the title.
    view.resize(300, 400);
    QTRY_VERIFY(heightsFollowTheWidth());
    // At 300 pixels the date moves under the lines and the tile must be taller than before.
    QVERIFY(TileDelegate::tileHeight(first, view.viewport()->width()) > wide);
    // Widening again must bring the heights back down, not keep the taller ones.
    view.resize(700, 400);
    QTRY_VERIFY(heightsFollowTheWidth());
}

QTEST_MAIN(TestTileList)
#include "tst_tile_list.moc"
