#include "features/common/data_table_view.h"
#include "features/common/row_table_model.h"

#include "core/theme/app_theme.h"

#include <QAccessible>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

using namespace virav;

namespace {

struct Note {
    QString key;
    QString text;
    bool operator==(const Note&) const = default;
};

const QString kLongText = QString(300, QLatin1Char('W'));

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
    QWidget window;
    QLineEdit* before = new QLineEdit(&window);
    DataTableView* table = new DataTableView(&window);
    QLineEdit* after = new QLineEdit(&window);
    RowTableModel<Note> model;

    explicit Form(ColumnWidth textWidth = {}, const QString& textHeading = QStringLiteral("Text"))
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(table);
        layout->addWidget(after);
        model.setColumns(noteColumns(textWidth, textHeading));
        model.setRows({{QStringLiteral("a"), QStringLiteral("short")}, {QStringLiteral("b"), kLongText}});
        table->setModel(&model);
        std::vector<DataTableView::ColumnLook> looks;
        for (const auto& column : model.columns())
            looks.push_back({.width = column.width});
        table->setColumnLooks(std::move(looks));
        window.resize(600, 400);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    // The tooltip a hover over the cell shows, or none.
    QString tooltipAt(int row, int column)
    {
        QToolTip::hideText();
        if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
            return QStringLiteral("(the previous tooltip never closed)");
        const QPoint at = table->visualRect(model.index(row, column)).center();
        QHelpEvent event(QEvent::ToolTip, at, table->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(table->viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }
};

}  // namespace

class TestDataTableView : public QObject {
    Q_OBJECT

private slots:
    void widthsComeFromTheLooksAndStayUnderTheCap_data();
    void widthsComeFromTheLooksAndStayUnderTheCap();
    void draggingPastTheCapStopsAtIt();
    void aCutTextShowsWholeInItsTooltip();
    void tabLeavesTheTableAndArrowsMoveWithin_data();
    void tabLeavesTheTableAndArrowsMoveWithin();
    void aFillingColumnTakesTheRoomLeft();
    void aColumnThatFitsItsRowsFollowsThem();
    void aWrappedHeadingTakesASecondLine();
    void focusShowsEvenWithoutACurrentRow_data();
    void focusShowsEvenWithoutACurrentRow();
};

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
    form.table->horizontalHeader()->resizeSection(1, 900);
    QCOMPARE(form.table->horizontalHeader()->sectionSize(1), 200);
    form.table->horizontalHeader()->resizeSection(1, 150);
    QCOMPARE(form.table->horizontalHeader()->sectionSize(1), 150);
}

void TestDataTableView::aCutTextShowsWholeInItsTooltip()
{
    Form form({.sample = QStringLiteral("a sample"), .cap = 200});
    QCOMPARE(form.tooltipAt(1, 1), kLongText);
    QCOMPARE(form.tooltipAt(0, 1), QString());
    // Assistive technology reads the whole text too.
    QCOMPARE(form.model.index(1, 1).data(Qt::AccessibleTextRole).toString(), kLongText);
}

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
    QTest::newRow("Down") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << "table" << 1;
}

void TestDataTableView::tabLeavesTheTableAndArrowsMoveWithin()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, focus);
    QFETCH(int, currentRow);
    Form form;
    form.window.activateWindow();
    form.table->setFocus();
    form.table->setCurrentIndex(form.model.index(0, 0));
    QTRY_VERIFY(form.table->hasFocus());

    QTest::keyClick(form.table, Qt::Key(key), modifiers);

    const QWidget* expected = focus == u"after"    ? static_cast<QWidget*>(form.after)
                              : focus == u"before" ? static_cast<QWidget*>(form.before)
                                                   : static_cast<QWidget*>(form.table);
    QTRY_COMPARE(QApplication::focusWidget(), expected);
    QCOMPARE(form.table->currentIndex().row(), currentRow);
}

void TestDataTableView::aFillingColumnTakesTheRoomLeft()
{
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
    Form form({.sample = QStringLiteral("ab"), .cap = 20000, .fitsRows = true});
    const QHeaderView& heading = *form.table->horizontalHeader();
    const QFontMetrics metrics(form.table->font());
    QVERIFY(heading.sectionSize(1) > metrics.horizontalAdvance(kLongText));
    form.model.setRows({{QStringLiteral("a"), QStringLiteral("short")}});
    QTRY_VERIFY(heading.sectionSize(1) < metrics.horizontalAdvance(kLongText) / 2);
    form.model.setRows({{QStringLiteral("a"), QStringLiteral("short")}, {QStringLiteral("z"), kLongText + kLongText}});
    QTRY_VERIFY(heading.sectionSize(1) > metrics.horizontalAdvance(kLongText + kLongText));
}

void TestDataTableView::aWrappedHeadingTakesASecondLine()
{
    const QString heading = QStringLiteral("Collected Amount Actually");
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
    QVERIFY(narrow.model()->headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).toInt() & Qt::TextWordWrap);
}

namespace {

// Whether the view's left edge, halfway down below the rows, is drawn in the focus ring's colour.
bool dataTableEdgeShowsFocus(DataTableView& table)
{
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
    Form form;
    if (!withRows)
        form.model.setRows({});
    form.window.activateWindow();
    form.table->setFocus();
    QTRY_VERIFY(form.table->hasFocus());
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

QTEST_MAIN(TestDataTableView)
#include "tst_data_table_view.moc"
