/*
 * Exercises DataTableView and RowTableModel through real shown windows, reading back header
 * section sizes, keyboard focus, tooltips, accessibility state and grabbed pixels. Most tests
 * build a Form, which is a table between two line edits with one short and one 300-letter row, and
 * vary only the ColumnWidth look of its second column. Each look reaches the view twice: through
 * the model's columns and through setColumnLooks, which Form calls after setModel and before
 * showing the window. The last test compares what the view's own cell delegate paints with what
 * PillDelegate and the style paint under several themes and style sheets, and CellLook restores
 * the application's look afterwards.
 */
#include "features/common/data_table_view.h"
#include "features/common/row_table_model.h"
#include "features/common/table_cell_delegate.h"

#include "app/theme_installer.h"

#include "core/theme/app_theme.h"

#include <QAccessible>
#include <QDir>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace virav;

namespace {

// Row type for most tests: the key column and the key lambda in noteColumns read key, and the
// second column shows text.
struct Note {
    QString key;
    QString text;
    bool operator==(const Note&) const = default;
};

// Three hundred wide letters overrun every cap set here, so this text is always cut in the text
// column and must come back whole in tooltips and accessible text.
const QString kLongText = QString(300, QLatin1Char('W'));

// Column 0 is a fixed 60 px key column that several tests check stays put; column 1 takes whatever
// width look and heading the test passes.
TableColumns<Note> noteColumns(ColumnWidth textWidth, const QString& textHeading)
{
    return {.key = [](const Note& n) { return n.key; },
            .columns = {
                {.heading = QStringLiteral("Key"), .text = [](const Note& n) { return n.key; }, .width = {.fixed = 60}},
                {.heading = textHeading, .text = [](const Note& n) { return n.text; }, .width = textWidth},
            }};
}

// A table between two line edits, as on a screen.
struct Form {
    // Declared first so it exists before the line edits and the table below, which take it as
    // parent and are deleted with it.
    QWidget window;
    // Members are created in declaration order (before, table, after), and Qt's default focus
    // chain follows creation order, so Tab from the table lands on after and Backtab lands on
    // before.
    QLineEdit* before = new QLineEdit(&window);
    DataTableView* table = new DataTableView(&window);
    QLineEdit* after = new QLineEdit(&window);
    // Declared last, so it is destroyed before the window that owns the table viewing it.
    RowTableModel<Note> model;

    // A default ColumnWidth leaves every field at its default; tests pass designated fields such
    // as fixed, sample, cap, fills, fitsRows, fitsFigures and wrapsHeading.
    explicit Form(ColumnWidth textWidth = {}, const QString& textHeading = QStringLiteral("Text"))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(table);
        layout->addWidget(after);
        model.setColumns(noteColumns(textWidth, textHeading));
        // Row 0 is short and fits; row 1 is kLongText. Tests index these as rows 0 and 1.
        model.setRows({{QStringLiteral("a"), QStringLiteral("short")}, {QStringLiteral("b"), kLongText}});
        table->setModel(&model);
        // Copies each model column's width into one look per column, so the view sizes its columns
        // from the same widths the model was given.
        std::vector<DataTableView::ColumnLook> looks;
        for (const auto& column : model.columns())
            looks.push_back({.width = column.width});
        table->setColumnLooks(std::move(looks));
        // The window is shown and exposed before the constructor returns, so header sizes,
        // viewport size and focus are real when a test starts reading them.
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // The tooltip a hover over the cell shows, or none.
    QString tooltipAt(int row, int column)
    {
        // A tooltip left from an earlier hover would still be visible below, so it is closed
        // first. If it never closes, a marker text is returned, and the comparison then fails
        // naming the cause.
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return QStringLiteral("(the previous tooltip never closed)");
        // Centre of the cell in viewport coordinates; the help event needs both that local point
        // and its global counterpart.
        const QPoint at = table->visualRect(model.index(row, column)).center();
        QHelpEvent event(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
        // Sent synchronously to the viewport, where the view handles tooltip events. An empty
        // string means no tooltip appeared, as for a text that fits its cell.
        QCoreApplication::sendEvent(table->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

}  // namespace

// Each private slot is one test; a slot ending in _data supplies the rows its namesake runs once
// each.
class TestDataTableView : public QObject {
    Q_OBJECT

private slots:
    void widthsComeFromTheLooksAndStayUnderTheCap_data();
    void widthsComeFromTheLooksAndStayUnderTheCap();
    void draggingPastTheCapStopsAtIt();
    void aCutTextShowsWholeInItsTooltip();
    void tabLeavesTheTableAndArrowsMoveWithin_data();
    void tabLeavesTheTableAndArrowsMoveWithin();
    void theCurrentCellIsFocusedOnlyWhileTheTableIs();
    void aFillingColumnTakesTheRoomLeft();
    void aColumnThatFitsItsRowsFollowsThem();
    void aColumnOfFiguresFitsItsWidestFigure_data();
    void aColumnOfFiguresFitsItsWidestFigure();
    void aWrappedHeadingTakesASecondLine();
    void focusShowsEvenWithoutACurrentRow_data();
    void focusShowsEvenWithoutACurrentRow();
    void cellsLookAsTheStyleDrawsThem_data();
    void cellsLookAsTheStyleDrawsThem();
};

// Expected width ranges: fixed 90 under cap 280 gives exactly 90; fixed 500 over cap 120 is held
// to 120; a 300-letter sample under cap 150 is held to 150; a 20-letter sample lands anywhere from
// 60 up to just under the 400 cap.
void TestDataTableView::widthsComeFromTheLooksAndStayUnderTheCap_data()
{
    QTest::addColumn<int>("fixed");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("lowest");
    QTest::addColumn<int>("highest");

    QTest::newRow("fixed") << 90 << QString() << 280 << 90 << 90;
    QTest::newRow("fixed over the cap") << 500 << QString() << 120 << 120 << 120;
    QTest::newRow("long sample capped") << 0 << kLongText << 150 << 150 << 150;
    // The heading alone is a few letters wide; a sample of 20 letters is wider.
    QTest::newRow("sample wider than the heading") << 0 << QString(20, QLatin1Char('x')) << 400 << 60 << 399;
}

void TestDataTableView::widthsComeFromTheLooksAndStayUnderTheCap()
{
    QFETCH(int, fixed);
    QFETCH(QString, sample);
    QFETCH(int, cap);
    QFETCH(int, lowest);
    QFETCH(int, highest);
    Form form({.fixed = fixed, .sample = sample, .cap = cap});
    // Only column 1's look varies; column 0 must keep its fixed 60 in every row.
    const int width = form.table->horizontalHeader()->sectionSize(1);
    QVERIFY2(width >= lowest && width <= highest, qPrintable(QString::number(width)));
    QCOMPARE(form.table->horizontalHeader()->sectionSize(0), 60);
    // A new page measures nothing: the widths stay as they were set.
    form.model.setRows({{QStringLiteral("c"), kLongText + kLongText}});
    QCOMPARE(form.table->horizontalHeader()->sectionSize(1), width);
}

void TestDataTableView::draggingPastTheCapStopsAtIt()
{
    Form form({.sample = QStringLiteral("abc"), .cap = 200});
    // A drag is a resizeSection call: 900 is cut back to the 200 cap, and 150, being under the
    // cap, is kept as given.
    form.table->horizontalHeader()->resizeSection(1, 900);
    QCOMPARE(form.table->horizontalHeader()->sectionSize(1), 200);
    form.table->horizontalHeader()->resizeSection(1, 150);
    QCOMPARE(form.table->horizontalHeader()->sectionSize(1), 150);
}

void TestDataTableView::aCutTextShowsWholeInItsTooltip()
{
    Form form({.sample = QStringLiteral("a sample"), .cap = 200});
    // Row 1's long text cannot fit under the 200 cap, so its tooltip is the whole text. Row 0's
    // "short" fits, so it gets no tooltip.
    QCOMPARE(form.tooltipAt(1, 1), kLongText);
    QCOMPARE(form.tooltipAt(0, 1), QString());
    // Assistive technology reads the whole text too.
    QCOMPARE(form.model.index(1, 1).data(Qt::AccessibleTextRole).toString(), kLongText);
}

// Each row names a key, its modifiers, the widget expected to hold focus afterwards and the
// current row expected when focus comes back. Shift+Tab arrives as Key_Backtab with Shift held, as
// Qt delivers it.
void TestDataTableView::tabLeavesTheTableAndArrowsMoveWithin_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("currentRow");

    QTest::newRow("Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers() << "after" << 0;
    QTest::newRow("Shift+Tab") << int(Qt::Key_Backtab) << Qt::KeyboardModifiers(Qt::ShiftModifier) << "before" << 0;
    QTest::newRow("Ctrl+Tab") << int(Qt::Key_Tab) << Qt::KeyboardModifiers(Qt::ControlModifier) << "after" << 0;
    QTest::newRow("Ctrl+Shift+Tab") << int(Qt::Key_Backtab)
                                    << Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier) << "before" << 0;
    // Down stays in the table and moves the current row from 0 to 1.
    QTest::newRow("Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << "table" << 1;
}

void TestDataTableView::tabLeavesTheTableAndArrowsMoveWithin()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, focus);
    QFETCH(int, currentRow);
    Form form;
    // Without an active window setFocus would not take effect. QTRY waits because focus changes
    // arrive as events.
    form.window.activateWindow();
    form.table->setFocus();
    form.table->setCurrentIndex(form.model.index(0, 0));
    QTRY_VERIFY(form.table->hasFocus());

    QTest::keyClick(form.table, Qt::Key(key), modifiers);

    // Turns the expected widget's name into the widget itself.
    const QWidget* expected = focus == u"after"    ? static_cast<QWidget*>(form.after)
                              : focus == u"before" ? static_cast<QWidget*>(form.before)
                                                   : static_cast<QWidget*>(form.table);
    QTRY_COMPARE(QApplication::focusWidget(), expected);
    // The row the keyboard left is where it finds itself again on coming back.
    form.table->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(form.table->hasFocus());
    QCOMPARE(form.table->currentIndex().row(), currentRow);
}

// Qt reads the current cell as focused even while the focus is elsewhere; a screen reader would
// then find two focused objects, one of them a table the user has left.
void TestDataTableView::theCurrentCellIsFocusedOnlyWhileTheTableIs()
{
    Form form;
    form.window.activateWindow();
    form.table->setFocus();
    QTRY_VERIFY(form.table->hasFocus());
    QTest::keyClick(form.table, Qt::Key_Down);
    QCOMPARE(form.table->currentIndex().row(), 1);
    // Collects the rows whose column-0 cell the accessibility layer reports as focused. Only
    // column 0 is checked, and row 1 is current after Down.
    const auto focusedCells = [&form] {
        QAccessibleTableInterface* table = QAccessible::queryAccessibleInterface(form.table)->tableInterface();
        QList<int> rows;
        for (int row = 0; row < form.model.rowCount(); ++row) {
            if (table->cellAt(row, 0)->state().focused)
                rows << row;
        }
        return rows;
    };
    QCOMPARE(focusedCells(), QList<int>{1});

    form.after->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(form.after->hasFocus());
    // Focus is now on the line edit below, so no cell may report focus, though the row stays
    // selected.
    QCOMPARE(focusedCells(), QList<int>{});
    QVERIFY(!form.table->selectionModel()->selectedRows().isEmpty());  // the selection stays

    form.table->setFocus(Qt::BacktabFocusReason);
    QTRY_VERIFY(form.table->hasFocus());
    QCOMPARE(focusedCells(), QList<int>{1});
}

void TestDataTableView::aFillingColumnTakesTheRoomLeft()
{
    // With fills set, the two columns together must span the viewport exactly, at the first size
    // and again after the window widens to 900.
    Form form({.sample = QStringLiteral("abcdef"), .fills = true});
    const QHeaderView& heading = *form.table->horizontalHeader();
    QTRY_COMPARE(heading.sectionSize(0) + heading.sectionSize(1), form.table->viewport()->width());
    form.window.resize(900, 400);
    QTRY_COMPARE(heading.sectionSize(0) + heading.sectionSize(1), form.table->viewport()->width());
    // Never narrower than its own width: a window too narrow scrolls instead.
    const int least = form.table->widthFor(1);
    form.window.resize(120, 400);
    QTRY_COMPARE(heading.sectionSize(1), least);
}

void TestDataTableView::aColumnThatFitsItsRowsFollowsThem()
{
    // A cap of 20000 never binds, so the width follows the rows alone. The "ab" sample is far
    // narrower than row 1's long text, yet the column must be wider than that text.
    Form form({.sample = QStringLiteral("ab"), .cap = 20000, .fitsRows = true});
    const QHeaderView& heading = *form.table->horizontalHeader();
    const QFontMetrics metrics(form.table->font());
    QVERIFY(heading.sectionSize(1) > metrics.horizontalAdvance(kLongText));
    // Rows are replaced and the column shrinks below half of kLongText's advance. Unlike the
    // capped looks in the first test, this look re-measures on each setRows.
    form.model.setRows({{QStringLiteral("a"), QStringLiteral("short")}});
    QTRY_VERIFY(heading.sectionSize(1) < metrics.horizontalAdvance(kLongText) / 2);
    form.model.setRows({{QStringLiteral("a"), QStringLiteral("short")}, {QStringLiteral("z"), kLongText + kLongText}});
    QTRY_VERIFY(heading.sectionSize(1) > metrics.horizontalAdvance(kLongText + kLongText));
}

void TestDataTableView::aColumnOfFiguresFitsItsWidestFigure_data()
{
    // counted false makes the view measure the texts itself. counted true gives the column a
    // textLength callback whose value the model exposes through kTextLengthRole.
    QTest::addColumn<bool>("counted");
    QTest::newRow("texts made and counted") << false;
    QTest::newRow("lengths the column counts") << true;
}

// However long the list, a figure is never cut: the column grows and shrinks with its widest one.
void TestDataTableView::aColumnOfFiguresFitsItsWidestFigure()
{
    QFETCH(bool, counted);
    // Sample "1" starts the column narrow; only the figures in the rows can widen it.
    Form form({.sample = QStringLiteral("1"), .fitsFigures = true});
    if (counted) {
        TableColumns<Note> columns =
            noteColumns({.sample = QStringLiteral("1"), .fitsFigures = true}, QStringLiteral("Text"));
        // Length in QChars of the row's text, as QString::size counts it.
        columns.columns[1].textLength = [](const Note& n) { return n.text.size(); };
        form.model.setColumns(std::move(columns));
    }
    const QHeaderView& heading = *form.table->horizontalHeader();
    const QFontMetrics metrics(form.table->font());
    const QString billion = QStringLiteral("\u20B11,000,000,000.00");
    const QString small = QStringLiteral("\u20B15.00");
    std::vector<Note> rows;
    // Five hundred small figures come before the one wide figure at row 500, so a column that
    // measured only the first rows would cut it.
    for (int i = 0; i < 500; ++i)
        rows.push_back({QString::number(i), small});
    rows.push_back({QStringLiteral("z"), billion});
    form.model.setRows(rows);
    const QVariant length = form.model.index(500, 1).data(kTextLengthRole);
    // The length role exists only when the column counts. For the wide figure it equals the
    // string's size.
    QCOMPARE(length.isValid(), counted);
    if (counted)
        QCOMPARE(length.toLongLong(), billion.size());
    QTRY_VERIFY(heading.sectionSize(1) > metrics.horizontalAdvance(billion));
    // Checks the drawn cell as well as the header section, so the figure really has room on
    // screen.
    QVERIFY(form.table->visualRect(form.model.index(500, 1)).width() > metrics.horizontalAdvance(billion));

    // Back to a single small figure: the column must shrink again, not keep its widest width.
    form.model.setRows({{QStringLiteral("a"), small}});
    QTRY_VERIFY(heading.sectionSize(1) < metrics.horizontalAdvance(billion));
}

void TestDataTableView::aWrappedHeadingTakesASecondLine()
{
    const QString heading = QStringLiteral("Collected Amount Actually");
    // Two identical forms differing only by wrapsHeading. Both fit their rows, and the
    // one-character rows leave the heading as the widest content.
    Form oneLine({.fitsRows = true}, heading);
    Form wrapped({.fitsRows = true, .wrapsHeading = true}, heading);
    wrapped.model.setRows({{QStringLiteral("a"), QStringLiteral("1")}});
    oneLine.model.setRows({{QStringLiteral("a"), QStringLiteral("1")}});
    const QHeaderView& narrow = *wrapped.table->horizontalHeader();
    const QHeaderView& wide = *oneLine.table->horizontalHeader();
    QTRY_VERIFY(narrow.sectionSize(1) < wide.sectionSize(1));
    // Its longest word still fits; the header grows by a line to hold the rest.
    QVERIFY(narrow.sectionSize(1) > QFontMetrics(narrow.font()).horizontalAdvance(QStringLiteral("Collected")));
    QVERIFY(narrow.height() > wide.height());
    // The model reports word wrap in the heading's alignment, and the header draws it on two
    // lines.
    QVERIFY(narrow.model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::TextWordWrap);
}

namespace {

// Whether the view's left edge, halfway down below the rows, is drawn in the focus ring's colour.
bool dataTableEdgeShowsFocus(DataTableView& table)
{
    // The sample point is at x 0, three quarters down the viewport, below the rows of a
    // 400-px-tall Form. A match is a channel difference summing under 40: for example,
    // (10,100,200) against (20,110,205) sums to 25 and counts as the ring colour.
    const QImage shot = table.viewport()->grab().toImage();
    const QColor ring = QColor::fromRgba(AppTheme::light().focusRing());
    const QColor edge = shot.pixelColor(0, shot.height() * 3 / 4);
    return std::abs(edge.red() - ring.red()) + std::abs(edge.green() - ring.green()) +
               std::abs(edge.blue() - ring.blue()) <
           40;
}

}  // namespace

void TestDataTableView::focusShowsEvenWithoutACurrentRow_data()
{
    QTest::addColumn<bool>("withRows");
    QTest::newRow("empty page") << false;
    QTest::newRow("rows, none current") << true;
}

void TestDataTableView::focusShowsEvenWithoutACurrentRow()
{
    QFETCH(bool, withRows);
    // The empty-page case clears the rows first; the other case keeps two rows with none current.
    Form form;
    if (!withRows)
        form.model.setRows({});
    form.window.activateWindow();
    form.table->setFocus();
    QTRY_VERIFY(form.table->hasFocus());
    // Taking focus may have made a cell current. Clearing it sets up the case under test: focused,
    // with no current cell.
    form.table->selectionModel()->clearCurrentIndex();
    QVERIFY(!form.table->currentIndex().isValid());
    QVERIFY(dataTableEdgeShowsFocus(*form.table));

    // Once a row is current, its cell shows the focus and the outline goes.
    if (withRows) {
        form.table->setCurrentIndex(form.model.index(0, 0));
        QVERIFY(!dataTableEdgeShowsFocus(*form.table));
        form.table->selectionModel()->clearCurrentIndex();
        QVERIFY(dataTableEdgeShowsFocus(*form.table));
    }
    // Without the focus there is nothing to show.
    form.after->setFocus();
    QTRY_VERIFY(!form.table->hasFocus());
    QVERIFY(!dataTableEdgeShowsFocus(*form.table));
}

namespace {

// Row type for the look test. tag is an optional ARGB colour for the pill; total switches on the
// note column's colour and tint and drops the file icon.
struct Entry {
    QString key;
    QString name;
    QString amount;
    QString note;
    std::optional<quint32> tag;
    QString tagText;
    bool total = false;
    bool operator==(const Entry&) const = default;
};

// Every kind of cell a list has: bold, right-aligned, coloured, elided, tinted, empty, a pill, an
// icon, and texts the style lays out itself.
TableColumns<Entry> entryColumns()
{
    // Built once per call and captured by value, so every row but the total shares one 12 px green
    // icon.
    QPixmap mark(12, 12);
    mark.fill(Qt::darkGreen);
    const QIcon icon(mark);
    // Five fixed-width columns: a demi-bold name, a numeric amount, a note coloured and tinted
    // only on the total row, a pill tag coloured by tag, and a file column with the icon.
    return {.key = [](const Entry& e) { return e.key; },
            .columns = {
                {.heading = QStringLiteral("Name"),
                 .text = [](const Entry& e) { return e.name; },
                 .weight = [](const Entry&) { return std::optional(QFont::DemiBold); },
                 .width = {.fixed = 120}},
                {.heading = QStringLiteral("Amount"),
                 .text = [](const Entry& e) { return e.amount; },
                 .numeric = true,
                 .width = {.fixed = 110}},
                {.heading = QStringLiteral("Note"),
                 .text = [](const Entry& e) { return e.note; },
                 .color = [](const Entry& e) { return e.total ? std::optional(0xFFB00020u) : std::nullopt; },
                 .background = [](const Entry& e) { return e.total ? std::optional(0x220A2A66u) : std::nullopt; },
                 .width = {.fixed = 140}},
                {.heading = QStringLiteral("Tag"),
                 .text = [](const Entry& e) { return e.tagText; },
                 .color = [](const Entry& e) { return e.tag; },
                 .pill = true,
                 .width = {.fixed = 90}},
                {.heading = QStringLiteral("File"),
                 .text = [](const Entry& e) { return e.key; },
                 .icon = [icon](const Entry& e) { return e.total ? QIcon() : icon; },
                 .width = {.fixed = 80}},
            }};
}

// Long names and notes that get cut at the fixed widths, empty cells, a newline, a tab, a total
// row, and rows with no tag colour: the cell kinds the comparison must cover.
std::vector<Entry> entryRows()
{
    return {
        {QStringLiteral("a"), QStringLiteral("MARIA SANTOS"), QStringLiteral("\u20B11,234.50"),
         QStringLiteral("promised to pay"), 0xFF2E7D32u, QStringLiteral("Tagged"), false},
        {QStringLiteral("b"), QStringLiteral("JOSE DELA CRUZ Y MAGSAYSAY"), QStringLiteral("\u20B19,999,999.99"),
         QStringLiteral("reached the wife, who said he is abroad until June"), 0xFFB00020u,
         QStringLiteral("Broken promise to pay"), false},
        {QStringLiteral("c"), QStringLiteral("Peña"), QString(), QString(), 0xFF6A1B9Au,
         QStringLiteral("Promise to pay on the fifteenth"), false},
        {QStringLiteral("d"), QStringLiteral("two\nlines"), QStringLiteral("12"), QStringLiteral("tab\there"),
         std::nullopt, QString(), false},
        {QStringLiteral("e"), QStringLiteral("Total"), QStringLiteral("\u20B111,234,567.00"), QStringLiteral("total"),
         0xFF2E7D32u, QStringLiteral("Paid"), true},
        {QStringLiteral("f"), QStringLiteral("ANA REYES"), QStringLiteral("0.00"), QStringLiteral("—"), std::nullopt,
         QString(), false},
    };
}

// The application's look for one case, put back as it was afterwards.
struct CellLook {
    // The member initializer runs before the constructor body, so this records the look before any
    // theme or sheet is applied.
    ThemeInstaller::Look before = ThemeInstaller::currentLook(*qApp);

    CellLook(bool theme, const QString& sheet)
    {
        if (theme)
            ThemeInstaller::apply(*qApp, AppTheme::light());
        // The sheet is appended to whatever the application already has, so earlier rules stay in
        // force.
        if (!sheet.isEmpty())
            qApp->setStyleSheet(qApp->styleSheet() + sheet);
    }
    // Restores the recorded look, so the next data row starts from it.
    ~CellLook() { ThemeInstaller::restore(*qApp, before); }
};

// Pills drawn straight onto their cells, each time, as a pill widget draws itself.
class StraightPills : public PillDelegate {
public:
    using PillDelegate::PillDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QVariant color = index.data(PillColorRole);
        // Cells without a pill colour are painted by PillDelegate unchanged.
        if (!color.isValid()) {
            PillDelegate::paint(painter, option, index);
            return;
        }
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        // Text is cleared so the style paints only the item's background, selection and hover, and
        // the pill is then painted over it.
        background.text.clear();
        QApplication::style()->drawControl(QStyle::CE_ItemViewItem, &background, painter, option.widget);
        QFont font = option.font;
        font.setWeight(QFont::DemiBold);
        font.setPixelSize(AppTheme::light().captionBold.size);
        QColor pillColor = QColor::fromRgba(color.value<quint32>());
        QColor tint = pillColor;
        tint.setAlphaF(0.14);
        // Inset 6 px at the sides and 2 px top and bottom, in a demi-bold caption font, with the
        // pill's colour at 14% opacity as its fill.
        paintPill(*painter, option.rect.adjusted(6, 2, -6, -2), index.data().toString(), pillColor, tint, font);
    }
};

// Pixels where a colour channel differs by more than tolerance.
int differingPixels(const QImage& a, const QImage& b, int tolerance = 0)
{
    // Images of different sizes cannot be compared pixel by pixel, so -1 is returned, which no
    // expected count of 0 accepts.
    if (a.size() != b.size())
        return -1;
    // A pixel counts if any one ARGB channel differs by more than tolerance. With tolerance 6, red
    // 100 against 107 counts, but 100 against 106 does not.
    const auto differs = [tolerance](QRgb one, QRgb other) {
        return std::abs(qRed(one) - qRed(other)) > tolerance || std::abs(qGreen(one) - qGreen(other)) > tolerance ||
               std::abs(qBlue(one) - qBlue(other)) > tolerance || std::abs(qAlpha(one) - qAlpha(other)) > tolerance;
    };
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            differing += differs(a.pixel(x, y), b.pixel(x, y)) ? 1 : 0;
    }
    return differing;
}

}  // namespace

void TestDataTableView::cellsLookAsTheStyleDrawsThem_data()
{
    QTest::addColumn<bool>("theme");
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("sheetAfterShown");
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<bool>("drawnPlainly");

    // Item rules in a sheet change padding, hover and selection. With them present the plain path
    // must not be used, so drawnPlainly is false in the last two rows.
    const QString itemRules = QStringLiteral("QTableView::item { padding: 4px 10px; }\n"
                                             "QTableView::item:hover { background: #FFF3C4; }\n"
                                             "QTableView::item:selected { background: #0A2A66; color: white; }\n");
    QTest::newRow("no style sheet") << false << QString() << false << false << true;
    QTest::newRow("the application's theme") << true << QString() << false << false << true;
    QTest::newRow("alternate rows") << true << QString() << false << true << true;
    QTest::newRow("a sheet with item rules") << true << itemRules << false << false << false;
    QTest::newRow("item rules after the table showed") << true << itemRules << true << false << false;
}

// Plain cells are drawn without the style's machinery; what shows must be exactly what the style
// draws, selection, focus, hover and alternate rows included.
void TestDataTableView::cellsLookAsTheStyleDrawsThem()
{
    QFETCH(bool, theme);
    QFETCH(QString, sheet);
    QFETCH(bool, sheetAfterShown);
    QFETCH(bool, alternate);
    QFETCH(bool, drawnPlainly);
    // In the late-sheet case an empty sheet is passed here, and the sheet is added only after the
    // table has painted once.
    CellLook look(theme, sheetAfterShown ? QString() : sheet);
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* table = new DataTableView(&window);
    layout->addWidget(table);
    RowTableModel<Entry> model;
    model.setColumns(entryColumns());
    model.setRows(entryRows());
    table->setModel(&model);
    // Alternating rows must match too, and the third data row checks that case.
    table->setAlternatingRowColors(alternate);
    std::vector<DataTableView::ColumnLook> looks;
    for (const auto& column : model.columns())
        looks.push_back({.width = column.width});
    table->setColumnLooks(std::move(looks));
    window.resize(640, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    table->setFocus();
    QTRY_VERIFY(table->hasFocus());
    // A focused current cell in row 1's note column brings focus drawing into the comparison.
    table->setCurrentIndex(model.index(1, 2));
    const QPoint hovered = table->visualRect(model.index(4, 0)).center();
    // An old position of (-1,-1) marks the pointer as arriving from outside, so the view treats
    // row 4 as hovered in every grab below.
    QHoverEvent hover(QEvent::HoverMove, hovered, table->viewport()->mapToGlobal(hovered), QPointF(-1, -1));
    QCoreApplication::sendEvent(table->viewport(), &hover);
    if (sheetAfterShown) {
        // Paints once with the old look before the sheet changes, so a view that kept state from
        // its first paint would be caught.
        table->viewport()->grab();
        qApp->setStyleSheet(qApp->styleSheet() + sheet);
    }

    // The view's default delegate counts the cells it draws without the style. A rise across one
    // grab shows the plain path was taken.
    auto* cheap = qobject_cast<TableCellDelegate*>(table->itemDelegate());
    QVERIFY(cheap);
    const qint64 plainBefore = cheap->plainCellsDrawn();
    const QImage drawn = table->viewport()->grab().toImage();
    QCOMPARE(cheap->plainCellsDrawn() > plainBefore, drawnPlainly);

    // What the style and the view draw themselves: the style's cells and the view's own grid.
    table->setItemDelegate(new PillDelegate(table));
    table->setGridStyle(Qt::SolidLine);
    const QImage styled = table->viewport()->grab().toImage();
    const int differing = differingPixels(drawn, styled);
    // On a mismatch, both images are saved to the temporary directory so the differing pixels can
    // be inspected after the failure.
    if (differing != 0) {
        drawn.save(QDir::temp().filePath(QStringLiteral("cells_drawn.png")));
        styled.save(QDir::temp().filePath(QStringLiteral("cells_styled.png")));
    }
    QCOMPARE(differing, 0);
    // Pills are copied from a drawing of their own: drawn straight onto each cell instead, they
    // differ only by the rounding of their text's blending.
    table->setItemDelegate(new StraightPills(table));
    QCOMPARE(differingPixels(drawn, table->viewport()->grab().toImage(), 6), 0);
}

// Creates the application object the widgets need and runs every slot. The moc include is required
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestDataTableView)
#include "tst_data_table_view.moc"
