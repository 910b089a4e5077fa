#include "features/common/busy_button.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace virav;

class TestFocusParking : public QObject {
    Q_OBJECT

private slots:
    void aBusyButtonKeepsTheFocusFromTheNextControl();
    void focusMovedMeanwhileStaysWhereTheUserPutIt();
};

namespace {

struct Window {
    QWidget window;
    BusyButton* save = new BusyButton(QStringLiteral("Save"), &window);
    QPushButton* signOut = new QPushButton(QStringLiteral("Sign out"), &window);

    Window()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(save);
        layout->addWidget(signOut);
        window.show();
        QApplication::setActiveWindow(&window);
        save->setFocus();
    }
};

}  // namespace

void TestFocusParking::aBusyButtonKeepsTheFocusFromTheNextControl()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QTRY_VERIFY(w.save->hasFocus());

    w.save->setBusy(true);
    QVERIFY(!w.save->isEnabled());
    // A key pressed now must not reach "Sign out".
    QVERIFY(!w.signOut->hasFocus());

    w.save->setBusy(false);
    QVERIFY(w.save->hasFocus());
}

void TestFocusParking::focusMovedMeanwhileStaysWhereTheUserPutIt()
{
    Window w;
    QVERIFY(QTest::qWaitForWindowActive(&w.window));
    QTRY_VERIFY(w.save->hasFocus());

    w.save->setBusy(true);
    w.signOut->setFocus();
    w.save->setBusy(false);
    QVERIFY(w.signOut->hasFocus());
}

QTEST_MAIN(TestFocusParking)
#include "tst_focus_parking.moc"
