/*
 * Checks the pure figures and texts behind the collections control screens: column-header
 * normalisation and mapping suggestions, the mapping screen's primary button, field-visibility
 * rows and their saved order, report percentages, tiles and call-log fields, and commission
 * payouts and CSV fields. Each test builds plain input values, calls static functions of
 * ColumnAlignment, FieldVisibility, ReportTexts or CommissionFigures, and compares the results
 * with fixed expectations. Data-driven tests pair a _data slot that adds named rows with a test
 * slot that reads them through QFETCH. The anonymous-namespace helpers build inputs and flatten
 * outputs so that one QCOMPARE covers several properties. No state is shared between tests.
 */
#include "core/collections/column_alignment.h"
#include "core/collections/commission_figures.h"
#include "core/collections/field_visibility.h"
#include "core/collections/report_texts.h"

#include <QTest>

using namespace virav;

// Registers the column-map type with the meta-type system so its values can travel through
// QVariant, which QTest data columns require.
Q_DECLARE_METATYPE(ColumnMapInput)

namespace {

using Kind = ColumnMapPrimaryAction::Kind;

// Returns the header mapped to the key. It returns nullopt both when the key is absent and when
// the key maps to nullopt, so a comparison against nullopt cannot tell those two cases apart.
std::optional<QString> headerOf(const ColumnMapInput& map, const char* key)
{
    const auto found = map.find(QString::fromLatin1(key));
    return found == map.end() ? std::nullopt : found->second;
}

// Builds one stored field setting the way FieldVisibility::rows receives it: key, position in the
// saved order, visibility and an optional custom label.
ClientFieldConfig savedConfig(const QString& key, qint64 order, bool visible, std::optional<QString> label)
{
    ClientFieldConfig config;
    config.fieldKey = key;
    config.sortOrder = order;
    config.visible = visible;
    config.label = std::move(label);
    return config;
}

// Flattens rows into their keys and adds "(hidden)" to invisible ones, so that one list comparison
// checks both order and visibility.
QStringList rowKeys(const std::vector<FieldRow>& rows)
{
    QStringList keys;
    for (const FieldRow& row : rows)
        keys << row.key + (row.visible ? QString() : QStringLiteral("(hidden)"));
    return keys;
}

// The second aggregate member is fixed at 1. commissionFileFields shows that this member is the
// value printed under "Payments".
CommissionRow commissionRow(const QString& name, qint64 collected, qint64 cf, qint64 commission, qint64 allowance)
{
    return {name, 1, collected, cf, commission, allowance};
}

}  // namespace

class TestControlScreenFigures : public QObject {
    Q_OBJECT

private slots:
    // Each slot ending in _data feeds the test slot of the same name. QTest runs that test once
    // per row it adds.
    void normalise_data();
    void normalise();
    void autoSuggestByNormalisedAliases();
    void autoSuggestKeepsMappingsAndLetsTheLaterHeaderWin();
    void savedFormAndColumnsLine();
    void primaryButton_data();
    void primaryButton();
    void fillPercentAndNearEmpty_data();
    void fillPercentAndNearEmpty();
    void fieldRowsOrderSavedFirstAndDropGoneKeys();
    void movingAndHidingThenSavingNumbersInOrder();
    void percentages_data();
    void percentages();
    void summaryTilesOfAnEmptyRange();
    void callLogFieldsAndQuoting();
    void commissionDerivedFigures_data();
    void commissionDerivedFigures();
    void commissionTotalPayoutSumsTheAgents();
    void commissionFileFields();
    void rateChipsShowTheRatesGiven();
};

// The rows show what normalise does: it lowercases, drops spaces, underscores and punctuation such
// as '+', and drops non-ASCII letters ("Añejo" becomes "aejo"). ASCII letters and digits are kept.
void TestControlScreenFigures::normalise_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("spaces and case") << " Customer Name "
                                     << "customername";
    QTest::newRow("underscore") << "ACCOUNT_NO"
                                << "accountno";
    QTest::newRow("digits kept") << "Due 30+"
                                 << "due30";
    QTest::newRow("accents dropped") << QString::fromUtf8("Añejo") << "aejo";
}

void TestControlScreenFigures::normalise()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(ColumnAlignment::normalise(text), expected);
}

// With no saved map, headers are matched to field keys through their normalised aliases: "OS" maps
// to outstandingCents and "DPD" to agingDays. A cleaned size of 3 means that exactly these three
// keys got a header.
void TestControlScreenFigures::autoSuggestByNormalisedAliases()
{
    const ColumnMapInput map = ColumnAlignment::autoSuggest(
        {QStringLiteral("Customer Name"), QStringLiteral("OS"), QStringLiteral("DPD")}, {});
    QCOMPARE(headerOf(map, "customerName"), std::optional<QString>("Customer Name"));
    QCOMPARE(headerOf(map, "outstandingCents"), std::optional<QString>("OS"));
    QCOMPARE(headerOf(map, "agingDays"), std::optional<QString>("DPD"));
    QCOMPARE(ColumnAlignment::cleanMap(map).size(), size_t(3));
}

// "Account No" and "ACCOUNT_NO" both normalise to "accountno". The later one in the header list
// wins. A saved header that is absent from the file is kept, and a saved nullopt is suggested
// again, here as "os".
void TestControlScreenFigures::autoSuggestKeepsMappingsAndLetsTheLaterHeaderWin()
{
    ColumnMapInput saved;
    saved[QStringLiteral("customerName")] = QStringLiteral("Borrower");  // not among the headers: kept
    saved[QStringLiteral("outstandingCents")] = std::nullopt;            // none: suggested again
    const ColumnMapInput map = ColumnAlignment::autoSuggest({QStringLiteral("Account No"), QStringLiteral("ACCOUNT_NO"),
                                                             QStringLiteral("Customer Name"), QStringLiteral("os")},
                                                            saved);
    QCOMPARE(headerOf(map, "customerName"), std::optional<QString>("Borrower"));
    QCOMPARE(headerOf(map, "accountNo"), std::optional<QString>("ACCOUNT_NO"));
    QCOMPARE(headerOf(map, "outstandingCents"), std::optional<QString>("os"));
    QVERIFY(ColumnAlignment::hasCustomerName(map));
}

// cleanMap drops nullopt and blank values but keeps "Gone header" even though no header list is
// given to it. columnsLine counts the duplicate "Name" as a separate column (3), and
// distinctHeaders keeps first-seen order.
void TestControlScreenFigures::savedFormAndColumnsLine()
{
    ColumnMapInput map;
    map[QStringLiteral("customerName")] = QStringLiteral("Name");
    map[QStringLiteral("accountNo")] = std::nullopt;
    map[QStringLiteral("cardNo")] = QStringLiteral("  ");
    map[QStringLiteral("agingDays")] = QStringLiteral("Gone header");
    const ColumnMapInput clean = ColumnAlignment::cleanMap(map);
    QCOMPARE(clean.size(), size_t(2));
    QVERIFY(clean.count(QStringLiteral("agingDays")));
    const QStringList headers{QStringLiteral("Name"), QStringLiteral("B"), QStringLiteral("Name")};
    QCOMPARE(ColumnAlignment::columnsLine(headers, map), QString::fromUtf8("3 columns \u00B7 2 mapped"));
    QCOMPARE(ColumnAlignment::distinctHeaders(headers), QStringList({"Name", "B"}));
    ColumnMapInput withoutName;
    withoutName[QStringLiteral("customerName")] = QStringLiteral(" ");
    // A customer-name mapping that is only whitespace counts as not mapped.
    QVERIFY(!ColumnAlignment::hasCustomerName(withoutName));
    QCOMPARE(ColumnAlignment::appliedMessage(7), QStringLiteral("Applied mapping to 7 account(s)."));
    QVERIFY(ColumnAlignment::applyConfirmation(1234).contains(QStringLiteral("1234 account(s)")));
}

// The rows trace the button's rules. A picked file always means SaveAndImport. With no file but
// scanned accounts, the button is ApplyToExisting with the count in its text. Being busy swaps in
// "Applying…" or "Saving…" and disables both the button and Save Mapping. Apply does not need the
// name mapped but does need headers. Import needs both a picked file and a mapped customer name.
void TestControlScreenFigures::primaryButton_data()
{
    QTest::addColumn<qint64>("scanned");
    QTest::addColumn<bool>("picked");
    QTest::addColumn<bool>("busy");
    QTest::addColumn<bool>("headersEmpty");
    QTest::addColumn<bool>("nameMapped");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("saveMapping");

    // Kinds are carried as int, so the QTest column needs no meta-type registration for the enum.
    const int apply = int(Kind::ApplyToExisting);
    const int import = int(Kind::SaveAndImport);
    QTest::newRow("existing accounts") << qint64(120) << false << false << false << false << apply
                                       << "Apply to 120 existing" << true << true;
    QTest::newRow("applying") << qint64(120) << false << true << false << true << apply
                              << QString::fromUtf8("Applying\u2026") << false << false;
    QTest::newRow("existing, no headers")
        << qint64(3) << false << false << true << false << apply << "Apply to 3 existing" << false << false;
    QTest::newRow("file picked") << qint64(120) << true << false << false << true << import << "Save & Import" << true
                                 << true;
    QTest::newRow("picked, no customer name")
        << qint64(0) << true << false << false << false << import << "Save & Import" << false << true;
    // No file and no scanned accounts falls back to SaveAndImport, disabled. Save Mapping still
    // stays enabled because headers exist and nothing is busy.
    QTest::newRow("nothing picked, no accounts")
        << qint64(0) << false << false << false << true << import << "Save & Import" << false << true;
    QTest::newRow("saving") << qint64(0) << true << true << false << true << import << QString::fromUtf8("Saving\u2026")
                            << false << false;
}

void TestControlScreenFigures::primaryButton()
{
    QFETCH(qint64, scanned);
    QFETCH(bool, picked);
    QFETCH(bool, busy);
    QFETCH(bool, headersEmpty);
    QFETCH(bool, nameMapped);
    QFETCH(int, kind);
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    QFETCH(bool, saveMapping);
    // The aggregate is positional: scanned, picked, busy, headersEmpty, nameMapped. It must follow
    // the order of the columns above.
    const ColumnAlignment::State state{scanned, picked, busy, headersEmpty, nameMapped};
    const ColumnMapPrimaryAction action = ColumnAlignment::primaryAction(state);
    QCOMPARE(int(action.kind), kind);
    QCOMPARE(action.text, text);
    QCOMPARE(action.enabled, enabled);
    QCOMPARE(ColumnAlignment::saveMappingEnabled(state), saveMapping);
}

// fillText rounds filled/total to the nearest percent, with halves going up: 1/8 is 12.5%, which
// gives 13%, and 2/3 gives 67%. Below 5% the row is near-empty and gains the "halos blangko" tag:
// 4 of 100 is flagged and 5 of 100 is not. Zero of zero shows 0% and counts as near-empty.
void TestControlScreenFigures::fillPercentAndNearEmpty_data()
{
    QTest::addColumn<qint64>("filled");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("nearEmpty");

    QTest::newRow("4 of 100") << qint64(4) << qint64(100) << QString::fromUtf8("4% may laman  \u00B7 halos blangko")
                              << true;
    QTest::newRow("5 of 100") << qint64(5) << qint64(100) << "5% may laman" << false;
    QTest::newRow("2 of 3") << qint64(2) << qint64(3) << "67% may laman" << false;
    QTest::newRow("1 of 8, a half up") << qint64(1) << qint64(8) << "13% may laman" << false;
    QTest::newRow("1 of 200") << qint64(1) << qint64(200) << QString::fromUtf8("1% may laman  \u00B7 halos blangko")
                              << true;
    QTest::newRow("no accounts") << qint64(0) << qint64(0) << QString::fromUtf8("0% may laman  \u00B7 halos blangko")
                                 << true;
}

void TestControlScreenFigures::fillPercentAndNearEmpty()
{
    QFETCH(qint64, filled);
    QFETCH(qint64, total);
    QFETCH(QString, text);
    QFETCH(bool, nearEmpty);
    // FieldRow is positional: key, filled, total, visible, label.
    const FieldRow row{QStringLiteral("k"), filled, total, true, {}};
    QCOMPARE(row.fillText(), text);
    QCOMPARE(row.nearEmpty(), nearEmpty);
}

// Saved keys come first, in their sortOrder ("a" at 1, then "c" at 2). Keys that were detected but
// not saved follow in detection order ("b", "d"). The saved key "gone" is dropped because it was
// not detected. The saved label and hidden flag apply, while filled comes from detection.
void TestControlScreenFigures::fieldRowsOrderSavedFirstAndDropGoneKeys()
{
    const std::vector<DetectedField> detected{{QStringLiteral("a"), 10, 10},
                                              {QStringLiteral("b"), 1, 10},
                                              {QStringLiteral("c"), 5, 10},
                                              {QStringLiteral("d"), 9, 10}};
    const std::vector<ClientFieldConfig> saved{savedConfig(QStringLiteral("c"), 2, false, QStringLiteral("Cee")),
                                               savedConfig(QStringLiteral("gone"), 0, true, std::nullopt),
                                               savedConfig(QStringLiteral("a"), 1, true, std::nullopt)};
    const std::vector<FieldRow> rows = FieldVisibility::rows(detected, saved);
    QCOMPARE(rowKeys(rows), QStringList({"a", "c(hidden)", "b", "d"}));
    QCOMPARE(rows[1].label, QStringLiteral("Cee"));
    QCOMPARE(rows[1].filled, qint64(5));
    // Every detected total is 10 here. With no detected fields the count is 0.
    QCOMPARE(FieldVisibility::scannedAccounts(detected), qint64(10));
    QCOMPARE(FieldVisibility::scannedAccounts({}), qint64(0));
    // 3 of 4 rows are visible because only "c" is hidden.
    QCOMPARE(FieldVisibility::summaryLine(rows, 10),
             QString::fromUtf8("3 / 4 column ang ipapakita sa VA  \u00B7  10 account na-scan"));
}

// move(rows, 2, 0) brings "third" to the front. An out-of-range source index leaves the rows
// alone. hideNearEmpty hides "second" at 4%, keeps "first" at 50% shown, and leaves the already
// hidden "third" hidden.
void TestControlScreenFigures::movingAndHidingThenSavingNumbersInOrder()
{
    std::vector<FieldRow> rows{{QStringLiteral("first"), 50, 100, true, QStringLiteral("One")},
                               {QStringLiteral("second"), 4, 100, true, {}},
                               {QStringLiteral("third"), 90, 100, false, QStringLiteral("  ")}};
    FieldVisibility::move(rows, 2, 0);
    FieldVisibility::move(rows, 5, 0);  // out of range: nothing
    FieldVisibility::hideNearEmpty(rows);
    QCOMPARE(rowKeys(rows), QStringList({"third(hidden)", "first", "second(hidden)"}));
    // inputs numbers sortOrder by current position from 0. It keeps a whitespace-only label as it
    // is and turns a missing label into an empty string.
    const std::vector<FieldConfigInput> inputs = FieldVisibility::inputs(rows);
    QCOMPARE(inputs, (std::vector<FieldConfigInput>{{QStringLiteral("third"), QStringLiteral("  "), false, 0},
                                                    {QStringLiteral("first"), QStringLiteral("One"), true, 1},
                                                    {QStringLiteral("second"), QString(), false, 2}}));
    // setAllVisible(true) shows every row, including the one hidden by hand and the one hidden as
    // near-empty.
    FieldVisibility::setAllVisible(rows, true);
    QCOMPARE(rowKeys(rows), QStringList({"third", "first", "second"}));
}

// Both rates round half up, like the fill percentage. With no contacts the summary rate shows an
// em dash, while the per-agent rate shows 0%. The agent rate takes attempts as its denominator.
void TestControlScreenFigures::percentages_data()
{
    QTest::addColumn<qint64>("connected");
    QTest::addColumn<qint64>("contacts");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("agentRate");

    QTest::newRow("1 of 8") << qint64(1) << qint64(8) << "13%"
                            << "13%";
    QTest::newRow("2 of 3") << qint64(2) << qint64(3) << "67%"
                            << "67%";
    QTest::newRow("1 of 3") << qint64(1) << qint64(3) << "33%"
                            << "33%";
    QTest::newRow("all") << qint64(5) << qint64(5) << "100%"
                         << "100%";
    QTest::newRow("no contacts") << qint64(0) << qint64(0) << QString::fromUtf8("\u2014") << "0%";
}

void TestControlScreenFigures::percentages()
{
    QFETCH(qint64, connected);
    QFETCH(qint64, contacts);
    QFETCH(QString, rate);
    QFETCH(QString, agentRate);
    ReportSummary summary;
    summary.connected = connected;
    summary.contacts = contacts;
    QCOMPARE(ReportTexts::connectRate(summary), rate);
    AgentReportRow row;
    row.connected = connected;
    row.attempts = contacts;
    QCOMPARE(ReportTexts::agentConnectRate(row), agentRate);
}

// A default summary gives eleven tiles in a fixed order. All counts are 0, the connect rate is an
// em dash and Collected is a peso amount with two decimals.
void TestControlScreenFigures::summaryTilesOfAnEmptyRange()
{
    const std::vector<ReportTile> tiles = ReportTexts::summaryTiles({});
    QStringList shown;
    for (const ReportTile& tile : tiles)
        shown << tile.label + u'=' + tile.value;
    QCOMPARE(shown, QStringList({"Contacts=0", QString::fromUtf8("Connect rate=\u2014"), "Connected=0", "Unconnected=0",
                                 "RPC=0", "TPC=0", "PTP=0", "PTP kept=0", "PTP broken=0", "Payments=0",
                                 QString::fromUtf8("Collected=\u20B10.00")}));
    // Index 3 is the Unconnected tile and index 6 is the PTP tile, per the list above.
    QCOMPARE(tiles[3].colour, quint32(0xFFB3352E));
    QCOMPARE(tiles[6].colour, quint32(0xFF673AB7));
}

// Fields come back raw. The date is cut to minutes (the 59 seconds are gone), an unknown
// disposition passes through unchanged, false shows "No", and the unset agent and group are empty.
// The response code "niop" is expanded to its label. The comma, quotes and newline are not escaped
// here.
void TestControlScreenFigures::callLogFieldsAndQuoting()
{
    CallLogLine line;
    line.occurredAt = QDateTime(QDate(2026, 1, 5), QTime(14, 7, 59));
    line.customerName = QStringLiteral("Cruz, Ana");
    line.type = QStringLiteral("call");
    line.direction = QStringLiteral("out");
    line.disposition = QStringLiteral("not_a_listed_code");
    line.connected = false;
    line.attemptNo = 3;
    line.responseType = QStringLiteral("niop");
    line.remarks = QStringLiteral("said \"later\"\nline two");
    QCOMPARE(ReportTexts::callLogFields(line),
             QStringList({"2026-01-05 14:07", "Cruz, Ana", "", "call", "out", "not_a_listed_code", "No", "", "3",
                          "No Intention of Paying (NIOP)", "said \"later\"\nline two"}));
    QCOMPARE(
        ReportTexts::callLogHeader().join(u','),
        QStringLiteral("Date,Customer,Agent,Type,Direction,Disposition,Connected,Group,AttemptNo,Response,Remarks"));
}

// The effective rate is cf/collected: 300000/2000000 gives 15%, and 100/300 gives 33.3% on screen
// and 33.33 in the file. Nothing collected gives 0 rather than a division by zero.
void TestControlScreenFigures::commissionDerivedFigures_data()
{
    QTest::addColumn<qint64>("collected");
    QTest::addColumn<qint64>("cf");
    QTest::addColumn<QString>("screenRate");
    QTest::addColumn<QString>("fileRate");

    QTest::newRow("nothing collected") << qint64(0) << qint64(0) << "0.0%"
                                       << "0.00";
    QTest::newRow("15 percent") << qint64(2000000) << qint64(300000) << "15.0%"
                                << "15.00";
    QTest::newRow("one third") << qint64(300) << qint64(100) << "33.3%"
                               << "33.33";
}

void TestControlScreenFigures::commissionDerivedFigures()
{
    QFETCH(qint64, collected);
    QFETCH(qint64, cf);
    QFETCH(QString, screenRate);
    QFETCH(QString, fileRate);
    const CommissionRow row = commissionRow(QStringLiteral("A"), collected, cf, 0, 0);
    QCOMPARE(CommissionFigures::effectiveRateText(row), screenRate);
    QCOMPARE(CommissionFigures::effectiveRateFileText(row), fileRate);
}

// Each agent's payout is the larger of commission and allowance: A gets 80000 over 50000, and B
// gets 50000 over 0. The total sums those payouts instead of reading the TOTAL row. An empty
// report pays 0.
void TestControlScreenFigures::commissionTotalPayoutSumsTheAgents()
{
    CommissionReport report;
    report.rows = {commissionRow(QStringLiteral("A"), 0, 0, 80000, 50000),
                   commissionRow(QStringLiteral("B"), 0, 0, 0, 50000)};
    report.total = commissionRow(QStringLiteral("TOTAL"), 0, 0, 80000, 100000);
    QCOMPARE(CommissionFigures::payoutCents(report.rows[0]), qint64(80000));
    QCOMPARE(CommissionFigures::payoutCents(report.rows[1]), qint64(50000));
    // Not max(total commission, total allowance), which would pay 1,000.00 for 1,300.00 owed.
    QCOMPARE(CommissionFigures::totalPayoutCents(report), qint64(130000));
    QCOMPARE(CommissionFigures::totalPayoutCents({}), qint64(0));
}

// Amounts are in cents and print with thousands separators and two decimals: 123450 prints as
// 1,234.50. The rate is 18518/123450, about 15.00. The payout is max(6173, 50000), which is
// 500.00. The total row leaves the rate blank, and the name with a comma and quotes is passed
// through raw.
void TestControlScreenFigures::commissionFileFields()
{
    CommissionReport report;
    report.rows = {{QStringLiteral("Cruz, \"Ana\""), 2, 123450, 18518, 6173, 50000}};
    report.total = {QStringLiteral("TOTAL"), 2, 123450, 18518, 6173, 50000};
    QCOMPARE(CommissionFigures::csvFields(report.rows[0]),
             QStringList({"Cruz, \"Ana\"", "2", "1,234.50", "185.18", "15.00", "61.73", "500.00", "500.00"}));
    QCOMPARE(CommissionFigures::csvTotalFields(report),
             QStringList({"TOTAL", "2", "1,234.50", "185.18", "", "61.73", "500.00", "500.00"}));
    QCOMPARE(CommissionFigures::csvHeader().join(u','),
             QStringLiteral("Agent,Payments,Collected (AC),Actual CF,Eff Rate %,Commission,Base Allowance,Payout"));
}

// Stored rates are read as hundredths of a percent and rounded half up: 1000 gives 10%, and 2250
// gives 22.5%, which shows as 23%. With only two keys in the JSON, 90 DPD still sits at index 3,
// the same position as in the defaults.
void TestControlScreenFigures::rateChipsShowTheRatesGiven()
{
    QCOMPARE(CommissionFigures::rateChips(CfRates::defaults()),
             QStringList({"Current: 15%", "30 DPD: 15%", "60 DPD: 18%", "90 DPD: 20%", "120 DPD: 25%", "150 DPD: 30%",
                          "180 DPD: 35%"}));
    const CfRates stored = CfRates::fromJson(QStringLiteral(R"({"current":1000,"90":2250})"));
    const QStringList chips = CommissionFigures::rateChips(stored);
    QCOMPARE(chips.at(0), QStringLiteral("Current: 10%"));
    QCOMPARE(chips.at(3), QStringLiteral("90 DPD: 23%"));
}

// Runs the suite without a GUI application.
QTEST_GUILESS_MAIN(TestControlScreenFigures)
#include "tst_control_screen_figures.moc"
