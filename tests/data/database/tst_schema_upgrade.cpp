#include <QTest>
class Placeholder : public QObject { Q_OBJECT private slots: void none() { QVERIFY(true); } };
QTEST_GUILESS_MAIN(Placeholder)
#include "tst_schema_upgrade.moc"
