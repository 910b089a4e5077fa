/*
 * Checks the static field table behind MlField. Each row must sit at the index of its own id, and
 * no two rows may share a key. A few rows must carry the key, label, type and aliases the import
 * reads, and every alias list must be non-empty and already lower-cased and trimmed.
 */
#include "core/collections/ml_field.h"

#include <QSet>
#include <QTest>

using namespace virav;

class TestMlField : public QObject {
    Q_OBJECT

private slots:
    void everyIdFindsItsOwnRow();
    void rowsReadAsTheImportNeedsThem();
};

// MlField::of indexes the table by id, so a row out of place would hand the import another field.
void TestMlField::everyIdFindsItsOwnRow()
{
    const auto& table = MlField::all();
    // The table must hold exactly kCount rows, so each id from 0 to kCount-1 has one.
    QCOMPARE(int(table.size()), MlField::kCount);
    QSet<QString> keys;
    for (int i = 0; i < MlField::kCount; ++i) {
        QCOMPARE(int(table[size_t(i)].id), i);
        // Compares addresses rather than values, so of() must hand back the very row stored at
        // that index in the table.
        QCOMPARE(&MlField::of(MlFieldId(i)), &table[size_t(i)]);
        keys.insert(table[size_t(i)].key);
    }
    // A set drops duplicates, so reaching kCount proves that no two rows share a key.
    QCOMPARE(keys.size(), MlField::kCount);
}

void TestMlField::rowsReadAsTheImportNeedsThem()
{
    const MlField& name = MlField::of(MlFieldId::customerName);
    QCOMPARE(name.key, QStringLiteral("customerName"));
    QCOMPARE(name.label, QStringLiteral("Customer Name *"));
    QCOMPARE(name.type, MlType::text);
    QCOMPARE(name.aliases, (QStringList{"customer name", "customername"}));

    const MlField& aging = MlField::of(MlFieldId::agingDays);
    QCOMPARE(aging.key, QStringLiteral("agingDays"));
    QCOMPARE(aging.type, MlType::intVal);
    QCOMPARE(aging.aliases, (QStringList{"aging", "dpd", "dpd_current"}));

    const MlField& campaign = MlField::of(MlFieldId::campaign);
    QCOMPARE(campaign.key, QStringLiteral("campaign"));
    QCOMPARE(campaign.aliases, (QStringList{"campaign", "clientname"}));

    // Aliases are compared with lower-cased, trimmed headers: one in another form would never match.
    for (const MlField& field : MlField::all()) {
        // Every field needs at least one alias, or no header could ever be matched to it.
        QVERIFY(!field.aliases.isEmpty());
        for (const QString& alias : field.aliases)
            QCOMPARE(alias, alias.trimmed().toLower());
    }
}

QTEST_GUILESS_MAIN(TestMlField)
#include "tst_ml_field.moc"
