#pragma once

#include <QObject>

class QCoreApplication;

namespace virav {

// Enter presses the focused button, as Space does, in every window: Qt leaves Enter to a dialog's
// default button and ignores it on a button of a main window, so a keyboard user who Tabs to a
// button and presses Enter would otherwise get nothing, or another button's action. Check boxes
// and radio buttons are left alone (Enter there belongs to the form).
class ButtonKeys : public QObject {
    Q_OBJECT

public:
    // Installs the keys once for the whole application, which owns them.
    static void install(QCoreApplication& application);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

}  // namespace virav
