#pragma once

#include <QList>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QWidget;

namespace virav {

// Disables or enables a control without sending the keyboard focus elsewhere. Qt hands the focus
// of a control being disabled to the next one in the tab chain, which may be "Sign out": a key
// pressed during a save would then press that. While the control is disabled its focus waits on
// the control's parent, and it comes back when the control is enabled again, unless the user has
// moved it meanwhile.
void setEnabledKeepingFocus(QWidget& control, bool enabled);

// Marks a button busy while its action runs, or done, without sending the keyboard focus away. A
// busy button that has the focus keeps it, with its name, read with "Working", but a press does
// nothing until it is done; one without the focus is disabled meanwhile. (Parked on the button's
// parent, the focus would rest on a nameless panel where a screen reader has nothing to say.)
void setBusyKeepingFocus(QAbstractButton& button, bool busy);

// Names the record a widget of a list stands for (its uuid), so that the focus can find the same
// row again after the list is rebuilt. TileListView names its footers after their tiles' keys.
void setFocusRowKey(QWidget& row, const QString& key);

// Which control of a list holds its window's focus: the row it belongs to (by row key) and its
// own object name within that row. Taken before the list's controls are rebuilt, it finds the
// same row's control among the new ones.
class FocusMark {
public:
    // The control of `list` that holds the window's focus (also while a dialog over it is
    // active); empty when the focus is elsewhere or on a control of no named row.
    static FocusMark of(const QWidget& list);

    bool isEmpty() const { return rowKey_.isEmpty(); }
    // The new control of the same name in the row of the same key; null once that row is gone.
    QWidget* findIn(const QWidget& list) const;

private:
    QString rowKey_;
    QString controlName_;
    bool isRow_ = false;
    // The widgets that stood for the row when the mark was taken: the rebuild retires them, and
    // some are only deleted later.
    QList<QPointer<QWidget>> before_;
};

// Keeps the keyboard focus through a rebuild of a list's rows. Qt hands the focus of a control
// that is deleted or hidden to the next control in the tab chain, which may be "Sign out", and a
// key pressed next would act there. Made before the old rows go, it parks the focus on the list;
// when it goes, after the new rows are made, the focus moves to the same row's control, or stays
// on the list when that row is gone.
class FocusReturn {
public:
    explicit FocusReturn(QWidget& list);
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> list_;
    FocusMark mark_;
};

}  // namespace virav
