/*
 * Checks how collection accounts are rendered, both through the free helpers followUpLook,
 * dpdColor and shortDate and through the cells that AccountsTableModel returns for each role. Most
 * cases feed the same value to a helper and, through cell(), to a fresh one-row model, so the
 * helper and the table must agree. The model's today is pinned to the same day that followUpLook
 * is given. The time zone is set before any test runs, so the day-edge cases don't move with the
 * machine's clock.
 */
#include "features/collections/account/account_display.h"
#include "features/collections/workspace/accounts_table_model.h"
#include "features/common/pill.h"
#include "tables/collection_accounts_table.h"

#include <QColor>
#include <QFont>
#include <QTest>

#include <cstdlib>
#include <ctime>

using namespace virav;

namespace {

// Expected colours are read from this theme's fields and compared as quint32 rgba values.
const AppTheme kTheme = AppTheme::light();

// Baseline row with only the name, status and bucket set, so every other cell starts out empty and
// shows the missing-value dash.
CollectionAccount account()
{
    CollectionAccount row;
    row.customerName = QStringLiteral("Juan Dela Cruz");
    row.status = QStringLiteral("new");
    row.dpdBucket = QStringLiteral("current");
    return row;
}

// Builds a new model on each call so nothing carries over between lookups, then returns row 0's
// data for the given column and role. Pinning today makes the follow-up colour depend only on the
// row.
QVariant cell(const CollectionAccount& row, int column, int role = Qt::DisplayRole)
{
    AccountsTableModel model;
    model.setToday(QDate(2026, 3, 10));
    model.setRows({row});
    return model.index(0, column).data(role);
}

}  // namespace

class TestAccountDisplay : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void followUpAtTheDayEdges_data();
    void followUpAtTheDayEdges();
    void bucketAndStatusColours_data();
    void bucketAndStatusColours();
    void moneyCells_data();
    void moneyCells();
    void missingValuesAndDates();
    void statusCellOfAnUnknownCode();
};

void TestAccountDisplay::initTestCase()
{
    // The time zone is set before any QDateTime is built, so midnight in the follow-up cases falls
    // where the expected texts assume on every machine; tzset makes the C library reread TZ.
    qputenv("TZ", "Asia/Manila");
    tzset();
}

void TestAccountDisplay::followUpAtTheDayEdges_data()
{
    QTest::addColumn<QDateTime>("followUp");
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint32>("color");
    QTest::addColumn<bool>("bold");
    const QDate today(2026, 3, 10);
    // The cases straddle midnight. A minute before today is overdue (danger, bold), any time today
    // is due (secondary, bold), and tomorrow is plain ink. No follow-up shows the em dash in hint
    // ink.
    QTest::newRow("23:59 yesterday") << QDateTime(today.addDays(-1), QTime(23, 59)) << "Mar 9" << kTheme.danger << true;
    QTest::newRow("00:00 today") << QDateTime(today, QTime(0, 0)) << "Mar 10" << kTheme.secondary << true;
    QTest::newRow("23:59 today") << QDateTime(today, QTime(23, 59)) << "Mar 10" << kTheme.secondary << true;
    QTest::newRow("tomorrow") << QDateTime(today.addDays(1), QTime(0, 0)) << "Mar 11" << kTheme.ink << false;
    QTest::newRow("none") << QDateTime() << "\u2014" << kTheme.hintInk << false;
}

void TestAccountDisplay::followUpAtTheDayEdges()
{
    QFETCH(QDateTime, followUp);
    // An invalid QDateTime in the data row means there is no follow-up, so it is passed as
    // nullopt.
    const auto look =
        followUpLook(followUp.isValid() ? std::optional(followUp) : std::nullopt, QDate(2026, 3, 10), kTheme);
    QTEST(look.text, "text");
    QTEST(look.color, "color");
    QTEST(look.bold, "bold");

    CollectionAccount row = account();
    if (followUp.isValid())
        row.nextFollowUp = followUp;
    QTEST(cell(row, AccountsTableModel::NextFollowUp).toString(), "text");
    // The model's foreground comes back as a QColor, so its rgba is compared with the helper's
    // quint32.
    QCOMPARE(cell(row, AccountsTableModel::NextFollowUp, Qt::ForegroundRole).value<QColor>().rgba(), look.color);
    // The model may return no font at all for a cell that isn't bold, so an invalid variant counts
    // as not bold.
    const QVariant font = cell(row, AccountsTableModel::NextFollowUp, Qt::FontRole);
    QCOMPARE(font.isValid() && font.value<QFont>().bold(), look.bold);
}

void TestAccountDisplay::bucketAndStatusColours_data()
{
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<quint32>("bucketColor");
    // 120 and 150 share darkRed, and a bucket code the table doesn't know falls back to danger,
    // the same colour as 180.
    QTest::newRow("current") << "current" << kTheme.success;
    QTest::newRow("30") << "30" << kTheme.secondary;
    QTest::newRow("60") << "60" << kTheme.warning;
    QTest::newRow("90") << "90" << kTheme.deepOrange;
    QTest::newRow("120") << "120" << kTheme.darkRed;
    QTest::newRow("150") << "150" << kTheme.darkRed;
    QTest::newRow("180") << "180" << kTheme.danger;
    QTest::newRow("unknown") << "999" << kTheme.danger;
}

void TestAccountDisplay::bucketAndStatusColours()
{
    QFETCH(QString, bucket);
    QFETCH(quint32, bucketColor);
    QCOMPARE(dpdColor(bucket, kTheme), bucketColor);
    CollectionAccount row = account();
    row.dpdBucket = bucket;
    // The pill delegate reads the bucket colour through PillColorRole as a quint32, not through
    // ForegroundRole.
    QCOMPARE(cell(row, AccountsTableModel::DpdBucket, PillDelegate::PillColorRole).value<quint32>(), bucketColor);
}

void TestAccountDisplay::moneyCells_data()
{
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("outstanding");
    QTest::addColumn<QString>("plusOb");
    // Outstanding shows zero as ₱0.00, but the plus-OB and discounted cells show the dash for
    // zero. Non-zero cents get two decimals and thousands separators, so 123456789 becomes
    // ₱1,234,567.89.
    QTest::newRow("zero") << 0LL << QString::fromUtf8("₱0.00") << "\u2014";
    QTest::newRow("one centavo") << 1LL << QString::fromUtf8("₱0.01") << QString::fromUtf8("₱0.01");
    QTest::newRow("thousands") << 123456789LL << QString::fromUtf8("₱1,234,567.89")
                               << QString::fromUtf8("₱1,234,567.89");
}

void TestAccountDisplay::moneyCells()
{
    QFETCH(qint64, cents);
    CollectionAccount row = account();
    row.outstandingCents = cents;
    row.plusObCents = cents;
    row.discountAmountCents = cents;
    QTEST(cell(row, AccountsTableModel::Outstanding).toString(), "outstanding");
    QTEST(cell(row, AccountsTableModel::PlusOb).toString(), "plusOb");
    // The discounted amount follows the same zero rule as plus-OB, so it is checked against the
    // plusOb column.
    QTEST(cell(row, AccountsTableModel::DiscountedAmount).toString(), "plusOb");
    // Only the right-align flag is tested, so other alignment bits may also be set.
    QVERIFY(cell(row, AccountsTableModel::Outstanding, Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
}

void TestAccountDisplay::missingValuesAndDates()
{
    CollectionAccount row = account();
    // With no account number and no assignee, both cells show the dash, and the unassigned cell is
    // drawn in hint ink.
    QCOMPARE(cell(row, AccountsTableModel::AccountNo).toString(), QStringLiteral("\u2014"));
    QCOMPARE(cell(row, AccountsTableModel::Assigned).toString(), QStringLiteral("\u2014"));
    QCOMPARE(cell(row, AccountsTableModel::Assigned, Qt::ForegroundRole).value<QColor>().rgba(), kTheme.hintInk);
    row.accountNo = QString();  // an empty text shows empty, not as missing
    row.assignedName = QStringLiteral("Ana");
    row.lastContactAt = QDateTime(QDate(2026, 1, 5), QTime(16, 30));
    // An empty, non-null account number shows as empty text rather than the dash, so only an unset
    // value counts as missing.
    QCOMPARE(cell(row, AccountsTableModel::AccountNo).toString(), QString());
    QCOMPARE(cell(row, AccountsTableModel::Assigned, Qt::ForegroundRole).value<QColor>().rgba(), kTheme.ink);
    // The last-contact cell shows a short month-day-year date and drops the time of day.
    QCOMPARE(cell(row, AccountsTableModel::LastContact).toString(), QStringLiteral("Jan 5, 2026"));
    QCOMPARE(shortDate(std::nullopt), QStringLiteral("\u2014"));
    // Screen readers get the customer name from the Lead column.
    QCOMPARE(cell(row, AccountsTableModel::Lead, Qt::AccessibleTextRole).toString(), QStringLiteral("Juan Dela Cruz"));
}

void TestAccountDisplay::statusCellOfAnUnknownCode()
{
    CollectionAccount row = account();
    // The known code "new" is shown by its label, while an unknown code is shown as stored. Both
    // get the hint-ink pill; "endorsed" has a colour of its own.
    QCOMPARE(cell(row, AccountsTableModel::Status).toString(), QStringLiteral("New"));
    QCOMPARE(cell(row, AccountsTableModel::Status, PillDelegate::PillColorRole).value<quint32>(), kTheme.hintInk);
    row.status = QStringLiteral("on_hold");
    QCOMPARE(cell(row, AccountsTableModel::Status).toString(), QStringLiteral("on_hold"));
    QCOMPARE(cell(row, AccountsTableModel::Status, PillDelegate::PillColorRole).value<quint32>(), kTheme.hintInk);
    row.status = QStringLiteral("endorsed");
    QCOMPARE(cell(row, AccountsTableModel::Status, PillDelegate::PillColorRole).value<quint32>(), kTheme.deepPurple);
}

QTEST_MAIN(TestAccountDisplay)
#include "tst_account_display.moc"
