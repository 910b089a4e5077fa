#include "tables/result_row.h"

#include <QTest>

using namespace virav;

namespace {

const TableDef& notesTable()
{
    static const TableDef table = [] {
        TableDef def;
        def.sqlName = QStringLiteral("notes");
        def.columns = {ColumnDef{.sqlName = QStringLiteral("id"), .kind = ColumnKind::Integer},
                       ColumnDef{.sqlName = QStringLiteral("body"), .kind = ColumnKind::Text, .nullable = true}};
        return def;
    }();
    return table;
}

struct Note {
    qint64 id;
    std::optional<QString> body;
};

Note readNote(const ResultRow& row, QStringView prefix)
{
    const ColumnReader read(row, notesTable(), prefix);
    return {read.required<qint64>(0), read.optional<QString>(1)};
}

}  // namespace

class TestResultRow : public QObject {
    Q_OBJECT

private slots:
    // The columns of a table are found by name wherever the result puts them, each prefix on its own.
    void readsATableByNameUnderEachPrefix()
    {
        const auto columns = std::make_shared<const ResultColumns>(
            QStringList{QStringLiteral("old.body"), QStringLiteral("body"), QStringLiteral("old.id"),
                        QStringLiteral("id"), QStringLiteral("extra")});
        const std::vector<ResultRow> rows{
            ResultRow(columns, {QStringLiteral("was"), QStringLiteral("is"), qint64(1), qint64(2), qint64(9)}),
            ResultRow(columns, {SqlValue(), QStringLiteral("now"), qint64(3), qint64(4), qint64(9)})};

        // Read in turns, so that a place found for one prefix would show up under the other.
        const Note first = readNote(rows[0], u"");
        const Note firstOld = readNote(rows[0], u"old");
        const Note second = readNote(rows[1], u"");
        const Note secondOld = readNote(rows[1], u"old");

        QCOMPARE(first.id, 2);
        QCOMPARE(first.body, QStringLiteral("is"));
        QCOMPARE(firstOld.id, 1);
        QCOMPARE(firstOld.body, QStringLiteral("was"));
        QCOMPARE(second.id, 4);
        QCOMPARE(second.body, QStringLiteral("now"));
        QCOMPARE(secondOld.id, 3);
        QCOMPARE(secondOld.body, std::nullopt);
    }

    // A column the result lacks reads as NULL: an optional one is empty, a required one fails.
    void aMissingColumnReadsAsNull()
    {
        const auto columns = std::make_shared<const ResultColumns>(QStringList{QStringLiteral("id")});
        const ResultRow row(columns, {qint64(7)});
        QCOMPARE(readNote(row, u"").body, std::nullopt);
        QCOMPARE(readNote(row, u"").id, 7);
        QVERIFY_THROWS_EXCEPTION(ValueReadError, readNote(row, u"other"));
    }
};

QTEST_GUILESS_MAIN(TestResultRow)
#include "tst_result_row.moc"
