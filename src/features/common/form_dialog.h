#pragma once

#include "features/common/action_runner.h"
#include "features/common/form_fields.h"
#include "features/common/message_bar.h"

#include <QDialog>
#include <QFuture>
#include <QHash>
#include <QPointer>

class QBoxLayout;
class QDialogButtonBox;
class QFormLayout;
class QLabel;
class QLayout;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace virav {

class BusyButton;
class HeldRefusal;

// The base of every dialog that writes. Top to bottom: an optional one-line heading, the body (a
// column that holds the form of labelled fields and whatever else the dialog shows), the message
// bar in a room of its own, and the button box with "Cancel" and the primary button. The primary
// button is the default (Enter) and runs save(); Esc and "Cancel" close with no result and write
// nothing. submit(write) marks the dialog busy (the form and both buttons disabled, a spinner on
// the primary button) and closes it with the result true when the write succeeds; a failed write
// shows "Error: " and its message in red and leaves the dialog open with every entry kept and
// usable again. refuse(text) tells in amber what the form cannot take.
//
// While it is busy the keyboard focus waits on the primary button, which keeps its name. A failed
// write or a refusal stays in the message bar until the next change to a field: the focus goes to
// the field at fault (or the first field), whose accessible description it is meanwhile, and the
// bar is read as an alert, so a screen reader speaks it. The body keeps the focus in view as it
// moves through a form taller than the dialog.
//
// The dialog takes the room its content asks for, up to the room there is: the size of the window
// it belongs to, or of its screen when it belongs to none. The body scrolls inside it where it is
// taller or wider than that room; the heading, the message bar and the buttons stay in view. The
// heading is cut with "…" (the whole of it in its tooltip and accessible name).
class FormDialog : public QDialog {
    Q_OBJECT

public:
    // How the heading takes a text wider than the dialog: wrapped between words, or on one line.
    enum class HeadingLines { Wrap, One };

    MessageBar& messageBar() const { return *messageBar_; }
    QDialogButtonBox& buttonBox() const { return *buttons_; }
    // Both exist once addButtons has run.
    BusyButton& primaryButton() const { return *primary_; }
    QPushButton& cancelButton() const { return *cancel_; }
    bool isBusy() const { return runner_->isBusy(); }

protected:
    explicit FormDialog(QWidget* parent);

    // The heading over the body ("dialogTitle"). Either way, text that does not fit ends in "…".
    void setHeading(const QString& text, TextRole role = TextRole::Heading, HeadingLines lines = HeadingLines::Wrap);
    // The column between the heading and the message bar.
    QVBoxLayout& body() const { return *bodyLayout_; }
    QWidget& bodyWidget() const { return *body_; }
    // The form: labelled fields, one under the other, each caption over its field. Placed in the
    // body where it is first asked for.
    QFormLayout& form();
    // A field with its caption as the next row of the form.
    void addField(const QString& caption, QWidget* field);
    // A row of the form that is not one labelled field (a note, a box, fields side by side).
    void addRow(QWidget* widget);
    void addRow(QLayout* layout);
    // Gives the body a fixed width.
    void setBodyWidth(int width);
    // The height the body asks for, whatever its content wants; where the window has less room it
    // takes less, down to its content's minimum. Its content scrolls inside it.
    void setBodyHeight(int preferred);
    // The button box: "Cancel" (cancelText, "cancelButton") then the primary button (primaryText,
    // primaryName). Call it after the body is filled, so that Tab follows the page.
    void addButtons(const QString& primaryText, const QString& primaryName = QStringLiteral("saveButton"),
                    const QString& cancelText = QString());

    // The room between the buttons (at first the frame's spacing).
    void setButtonGap(int gap);

    // The primary button's action; by default the dialog is accepted.
    virtual void save();
    // Runs the write and closes with true when it succeeds.
    template <class T>
    void submit(QFuture<T> write)
    {
        // A dialog already busy (waiting for something before the write) stays busy.
        runner_->begin();
        runner_->after(std::move(write), [this](auto&&...) {
            runner_->finish();
            accept();
        });
    }
    template <class T>
    void submit(const HandOver<T>& write)
    {
        submit(write.future());
    }
    // A message for input the dialog refuses, amber unless told otherwise, held until the next
    // change to a field. A refusal names the field at fault: it shows on a line under that field
    // too (in the bar's tone), it is told with that field and the focus goes there, so a screen
    // reader user lands where the fault is. Nothing else changes.
    void refuse(const QString& text, QWidget& field, MessageBar::Tone tone = MessageBar::Tone::Warning);
    // A refusal that concerns no one field but the form as a whole, in the bar alone: the focus
    // stays where it was.
    void refuseForm(const QString& text, MessageBar::Tone tone = MessageBar::Tone::Warning);
    // The field a failed write sends the focus to: by default the first field of the body that
    // takes the focus.
    virtual QWidget* fieldAtFault() const;
    // Marks the dialog busy while it waits before a write (the write then goes through submit).
    void setBusy(bool busy);
    ActionRunner& runner() const { return *runner_; }
    // Shows the busy state: by default the body and both buttons are disabled.
    virtual void showBusy(bool busy);

    bool eventFilter(QObject* watched, QEvent* event) override;
    void setVisible(bool visible) override;
    void resizeEvent(QResizeEvent* event) override;

    // The most the dialog may take: its window's size, or its screen's room for a window.
    QSize room() const;

private:
    // The room left to the body beside the heading, the message bar and the buttons.
    QSize bodyRoom(int bodyWidth) const;
    // Grows the dialog to what its content asks for, within the room.
    void growToContent();
    // The heading is no wider than the body.
    void limitHeading(int width);
    // Room above a row after the first, so rows stand apart more than a caption from its field.
    QBoxLayout* spacedRow();
    // The outcome of an action of the runner: a failure is held as a refusal.
    void tell(const QString& text, MessageBar::Tone tone);
    // Shows and holds a refusal, told with `field` (if any), which then takes the focus; shown
    // under the field too when it is the field's fault.
    void holdRefusal(const QString& text, QWidget* field, MessageBar::Tone tone, bool fieldsFault);

    QVBoxLayout* frame_;
    QLabel* heading_ = nullptr;
    int headingWidth_ = QWIDGETSIZE_MAX;
    QHash<QWidget*, QLayout*> spacedRows_;
    QWidget* body_;
    QVBoxLayout* bodyLayout_;
    QScrollArea* scroll_;
    QFormLayout* form_ = nullptr;
    MessageBar* messageBar_;
    QDialogButtonBox* buttons_;
    QPushButton* cancel_ = nullptr;
    BusyButton* primary_ = nullptr;
    ActionRunner* runner_;
    HeldRefusal* refusal_;
    // Where the focus goes once the dialog is no longer busy: the field a refusal names.
    QPointer<QWidget> focusAfterBusy_;
};

}  // namespace virav
