/*
 * Checks TableCard against the state library and the columnLooks helper. In the first test the
 * card follows a family member built only for the call, fills a RowTableModel from that member's
 * rows, and refills it when the prefix notifier the member watches changes. The second turns a
 * column list into per-column looks and checks which columns sort, which are pills and what weight
 * each gets, with and without sortable headings.
 */
#include "core/state/state.h"
#include "features/common/row_table_model.h"
#include "features/common/table_card.h"

#include <QLabel>
#include <QTest>

using namespace virav;

namespace {

struct Line {
    QString key;
    bool operator==(const Line&) const = default;
};

// Holds the prefix of every line key: "a" when first built, and set() swaps in a new state for
// watchers to rebuild from.
class Prefix : public state::Notifier<QString> {
public:
    QString build() override { return QStringLiteral("a"); }
    void set(const QString& prefix) { setState(prefix); }
};

const state::NotifierProvider<Prefix> prefixProvider{"prefixProvider"};

// count rows named after the prefix: "a1", "a2"...
const state::ProviderFamily<state::AsyncValue<std::vector<Line>>, int> linesProvider{
    "linesProvider", [](state::Ref& ref, const int& count) {
        // Watching the prefix ties each family member to it, so a new prefix rebuilds that
        // member's rows.
        const QString prefix = ref.watch(prefixProvider);
        std::vector<Line> lines;
        // Keys are numbered from 1: count 2 with prefix "a" gives "a1" and "a2".
        for (int i = 1; i <= count; ++i)
            lines.push_back({prefix + QString::number(i)});
        return state::AsyncValue<std::vector<Line>>::data(std::move(lines));
    }};

TableColumns<Line> lineColumns()
{
    return {.key = [](const Line& line) { return line.key; },
            .columns = {{.heading = QStringLiteral("Key"),
                         .text = [](const Line& line) { return line.key; },
                         .sort = {.descending = QStringLiteral("key DESC"), .ascending = QStringLiteral("key ASC")}},
                        {.heading = QStringLiteral("State"),
                         .text = [](const Line&) { return QStringLiteral("Open"); },
                         .pill = true}}};
}

QStringList keysOf(const RowTableModel<Line>& model)
{
    QStringList keys;
    for (const Line& line : model.rows())
        keys << line.key;
    return keys;
}

}  // namespace

class TestTableCard : public QObject {
    Q_OBJECT

private slots:
    void followsAFamilyMemberMadeForTheCall();
    void columnLooksCarryPillWeightAndSort_data();
    void columnLooksCarryPillWeightAndSort();
};

void TestTableCard::followsAFamilyMemberMadeForTheCall()
{
    state::ProviderContainer container;
    RowTableModel<Line> model;
    model.setColumns(lineColumns());
    TableCard card(new QLabel(QStringLiteral("None")));
    // The member is a temporary: it is gone once follow() returns, and the card reads it later.
    card.follow(container, linesProvider(2), model, {.page = [] { return qint64(0); }, .setPage = [](qint64) {}});
    QCOMPARE(keysOf(model), (QStringList{"a1", "a2"}));

    container.notifier(prefixProvider).set(QStringLiteral("b"));
    // QTRY_COMPARE lets the new rows arrive after set() returns instead of inside it.
    QTRY_COMPARE(keysOf(model), (QStringList{"b1", "b2"}));
}

void TestTableCard::columnLooksCarryPillWeightAndSort_data()
{
    QTest::addColumn<bool>("headingsSort");
    QTest::newRow("headings sort") << true;
    QTest::newRow("headings do not sort") << false;
}

void TestTableCard::columnLooksCarryPillWeightAndSort()
{
    QFETCH(bool, headingsSort);
    TableColumns<Line> columns = lineColumns();
    // Only the pill column gets a weight function here, asking for Bold.
    columns.columns[1].weight = [](const Line&) { return std::optional(QFont::Bold); };
    const auto looks = columnLooks(columns.columns, headingsSort);
    QCOMPARE(looks.size(), size_t(2));
    // The key column is sortable only when headings sort at all; the state column, with no sort
    // strings, never is.
    QCOMPARE(looks[0].sortable, headingsSort);
    QVERIFY(!looks[1].sortable);
    QVERIFY(!looks[0].pill);
    QVERIFY(looks[1].pill);
    QCOMPARE(looks[0].weight, QFont::Normal);
    // The pill column asked for Bold but its look is expected DemiBold, and the column without a
    // weight function comes out Normal.
    QCOMPARE(looks[1].weight, QFont::DemiBold);
}

QTEST_MAIN(TestTableCard)
#include "tst_table_card.moc"
