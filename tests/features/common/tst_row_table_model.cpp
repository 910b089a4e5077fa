/*
 * Exercises RowTableModel, a table model whose cells, headings and roles come from a TableColumns
 * description, and how it takes a new set of rows. Rows are matched by the columns' key function:
 * a reload that shares keys with the current rows is expected to come as edits that persistent
 * indexes, a DataTableView's selection and its scroll position follow, while a reload with no
 * shared key, an empty side or a repeated key is expected to reset the model. shareRows is checked
 * to show a vector held in a shared_ptr in place, without copying it.
 */
#include "features/common/data_table_view.h"
#include "features/common/row_table_model.h"

#include <QAbstractItemModelTester>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace virav;

namespace {

// The row type of every test here; defaulted operator== lets whole row lists be compared with
// QCOMPARE.
struct Debt {
    QString key;
    QString name;
    qint64 cents = 0;
    bool operator==(const Debt&) const = default;
};

// The name column is DemiBold with its own accessible text, the balance is numeric and red only
// when negative, and the state column is a pill with a fixed green.
TableColumns<Debt> debtColumns()
{
    return {.key = [](const Debt& d) { return d.key; },
            .columns = {
                {.heading = QStringLiteral("Name"),
                 .text = [](const Debt& d) { return d.name; },
                 .weight = [](const Debt&) { return std::optional(QFont::DemiBold); },
                 .accessibleText = [](const Debt& d) { return QStringLiteral("Debtor ") + d.name; }},
                {.heading = QStringLiteral("Balance"),
                 .text = [](const Debt& d) { return QString::number(d.cents); },
                 .numeric = true,
                 .color = [](const Debt& d) { return d.cents < 0 ? std::optional(0xffcc0000u) : std::nullopt; }},
                {.heading = QStringLiteral("State"),
                 .text = [](const Debt&) { return QStringLiteral("Open"); },
                 .color = [](const Debt&) { return std::optional(0xff00aa00u); },
                 .pill = true},
            }};
}

// Rows from their keys; a key with a "*" gets a changed name (same row, new content).
std::vector<Debt> debts(const QString& keys)
{
    std::vector<Debt> rows;
    // SkipEmptyParts makes an empty string give no rows and drops the trailing space the scroll
    // test leaves after its last key.
    for (QString key : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const bool changed = key.endsWith(QLatin1Char('*'));
        key.remove(QLatin1Char('*'));
        // The amount is the key's length, so rows differ by key and name only; "b*" gives key "b"
        // named "new b" instead of "name b".
        rows.push_back({key, (changed ? QStringLiteral("new ") : QStringLiteral("name ")) + key, key.size()});
    }
    return rows;
}

// Keys in the model's current row order, for comparing orders after a reload.
QStringList keysOf(const RowTableModel<Debt>& model)
{
    QStringList keys;
    for (const Debt& row : model.rows())
        keys << row.key;
    return keys;
}

}  // namespace

class TestRowTableModel : public QObject {
    Q_OBJECT

private slots:
    void cellsAndHeadingsComeFromTheColumns();
    void reloadKeepsRowsOfTheSameKey_data();
    void reloadKeepsRowsOfTheSameKey();
    void reloadKeepsSelectionAndScroll();
    void sharedRowsAreTakenWithoutACopy();
};

void TestRowTableModel::cellsAndHeadingsComeFromTheColumns()
{
    RowTableModel<Debt> model;
    model.setColumns(debtColumns());
    model.setRows({{QStringLiteral("a"), QStringLiteral("Ana"), -5}});
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Balance"));
    // The Balance heading is expected right-aligned and vertically centred because its column is
    // numeric.
    QCOMPARE(model.headerData(1, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(model.index(0, 0).data().toString(), QStringLiteral("Ana"));
    QCOMPARE(model.index(0, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Debtor Ana"));
    QCOMPARE(model.index(0, 0).data(Qt::FontRole).value<QFont>().weight(), QFont::DemiBold);
    // Only the name column has a weight function, so the balance cell gives no font at all.
    QVERIFY(!model.index(0, 1).data(Qt::FontRole).isValid());
    // The balance column has no accessibleText function, so its accessible text is expected to be
    // its display text.
    QCOMPARE(model.index(0, 1).data(Qt::AccessibleTextRole).toString(), QStringLiteral("-5"));
    QCOMPARE(model.index(0, 1).data(Qt::ForegroundRole).value<QColor>().rgba(), 0xffcc0000u);
    // A colour makes a pill only where the column says so.
    QVERIFY(!model.index(0, 1).data(RowTableModel<Debt>::PillColorRole).isValid());
    QCOMPARE(model.index(0, 2).data(RowTableModel<Debt>::PillColorRole).value<quint32>(), 0xff00aa00u);
    // Column 3 lies past the three columns, so the index is invalid and its data empty.
    QVERIFY(!model.index(0, 3).data().isValid());
}

void TestRowTableModel::reloadKeepsRowsOfTheSameKey_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    // Whether the reload must reset the model instead of editing it.
    QTest::addColumn<bool>("reset");
    // Rows reported through dataChanged, summed over all signals; moved or inserted rows count
    // none.
    QTest::addColumn<int>("changedRows");

    QTest::newRow("same rows") << "a b c"
                               << "a b c" << false << 0;
    QTest::newRow("one row changed") << "a b c"
                                     << "a b* c" << false << 1;
    QTest::newRow("rows removed") << "a b c d e"
                                  << "b d" << false << 0;
    QTest::newRow("rows inserted") << "b d"
                                   << "a b c d e" << false << 0;
    // b and d survive, a and c go and x, y, z come in; only b's name changed, so one row is
    // reported.
    QTest::newRow("removed, inserted and changed") << "a b c d"
                                                   << "x b* y d z" << false << 1;
    // Every key survives in a new order; the move alone reports nothing, b's new name reports one
    // row.
    QTest::newRow("reordered") << "a b c d"
                               << "d b* a c" << false << 1;
    QTest::newRow("reordered with new rows") << "a b c"
                                             << "x c y a" << false << 0;
    // With no key in common there is nothing to keep, so a reset is expected.
    QTest::newRow("no row survives") << "a b"
                                     << "c d" << true << 0;
    QTest::newRow("first page") << ""
                                << "a b" << true << 0;
    QTest::newRow("emptied") << "a b"
                             << "" << true << 0;
    // A key listed twice cannot be matched to a single earlier row, so this too expects a reset.
    QTest::newRow("repeated key") << "a b"
                                  << "a a b" << true << 0;
}

void TestRowTableModel::reloadKeepsRowsOfTheSameKey()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, reset);
    QFETCH(int, changedRows);
    RowTableModel<Debt> model;
    model.setColumns(debtColumns());
    // QAbstractItemModelTester checks each signal the reload sends against the model's state and
    // fails the test at the first inconsistency.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    model.setRows(debts(before));
    // Persistent indexes stand for the view's selection: each must follow its row.
    std::vector<QPersistentModelIndex> held;
    for (int row = 0; row < model.rowCount(); ++row)
        held.emplace_back(model.index(row, 1));
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);

    model.setRows(debts(after));

    QCOMPARE(model.rows(), debts(after));
    QCOMPARE(resets.size(), reset ? 1 : 0);
    int changed = 0;
    for (const auto& signal : changes)
        changed += signal.at(1).toModelIndex().row() - signal.at(0).toModelIndex().row() + 1;
    QCOMPARE(changed, changedRows);
    // A reset invalidates persistent indexes, so the per-row check applies only to reloads made as
    // edits.
    if (reset)
        return;
    const QStringList afterKeys = keysOf(model);
    QStringList beforeKeys;
    for (const Debt& row : debts(before))
        beforeKeys << row.key;
    for (size_t i = 0; i < held.size(); ++i) {
        // -1 for a key gone from the new rows, which must match an invalid held index; in "rows
        // removed", b's index goes from row 1 to row 0 and a's becomes invalid.
        const int expected = int(afterKeys.indexOf(beforeKeys.at(qsizetype(i))));
        QCOMPARE(held[i].isValid() ? held[i].row() : -1, expected);
        if (expected >= 0)
            QCOMPARE(held[i].column(), 1);
    }
}

void TestRowTableModel::reloadKeepsSelectionAndScroll()
{
    RowTableModel<Debt> model;
    model.setColumns(debtColumns());
    QString keys;
    // Keys k000 to k199, zero-padded, each ending in a space so replace and remove below touch
    // exactly one whole key.
    for (int i = 0; i < 200; ++i)
        keys += QStringLiteral("k%1 ").arg(i, 3, 10, QLatin1Char('0'));
    model.setRows(debts(keys));
    DataTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    view.selectRow(150);
    view.scrollTo(model.index(150, 0), QAbstractItemView::PositionAtCenter);
    // Row 150 of 200 centred in a 300-pixel-high view means the bar has moved off zero, which the
    // next line makes sure of.
    const int scrolled = view.verticalScrollBar()->value();
    QVERIFY(scrolled > 0);

    // The same page again with a changed row: nothing moves.
    model.setRows(debts(QString(keys).replace(QStringLiteral("k010 "), QStringLiteral("k010* "))));
    QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(view.selectionModel()->selectedRows().at(0).row(), 150);
    QCOMPARE(view.currentIndex().row(), 150);
    QCOMPARE(view.verticalScrollBar()->value(), scrolled);

    // A row above goes: the selection stays on its row, one place up.
    model.setRows(debts(QString(keys).remove(QStringLiteral("k010 "))));
    QCOMPARE(view.selectionModel()->selectedRows().size(), 1);
    QCOMPARE(model.rowAt(view.selectionModel()->selectedRows().at(0).row()).key, QStringLiteral("k150"));
}

void TestRowTableModel::sharedRowsAreTakenWithoutACopy()
{
    RowTableModel<Debt> model;
    model.setColumns(debtColumns());
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // The model gets a pointer to a const vector it can show but never change.
    const auto first = std::make_shared<const std::vector<Debt>>(debts(QStringLiteral("a b c")));
    model.shareRows(first);
    // The first shared page on an empty model comes in as a reset.
    QCOMPARE(resets.size(), 1);
    // Equal addresses show the model is reading the very vector handed in, not a copy of it.
    QCOMPARE(&model.rows(), first.get());
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("name b"));

    // A page that keeps rows is edited in, so a row held (the selection) follows its key; the
    // model then shows the new page's own instance, and the first page stays as it was.
    const QPersistentModelIndex held(model.index(2, 1));
    // c moves from row 2 to row 1 and gets a new name, so this page is edited in rather than
    // reset.
    const auto second = std::make_shared<const std::vector<Debt>>(debts(QStringLiteral("d c* a")));
    model.shareRows(second);
    QCOMPARE(resets.size(), 1);
    QCOMPARE(&model.rows(), second.get());
    QCOMPARE(held.row(), 1);
    QCOMPARE(model.data(model.index(1, 0)).toString(), QStringLiteral("new c"));
    // Editing the model must leave the first page untouched, since others may still hold it.
    QCOMPARE(*first, debts(QStringLiteral("a b c")));

    // Rows handed over by value replace shared ones; none at all empty the model.
    model.setRows(debts(QStringLiteral("c a")));
    // Both keys survive from "d c* a", so this is an edit and the held index follows c to row 0.
    QCOMPARE(keysOf(model), (QStringList{QStringLiteral("c"), QStringLiteral("a")}));
    QCOMPARE(held.row(), 0);
    model.shareRows(nullptr);
    QCOMPARE(model.rowCount(), 0);
}

QTEST_MAIN(TestRowTableModel)
#include "tst_row_table_model.moc"
