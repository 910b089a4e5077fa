#pragma once

#include "core/state/hand_over.h"
#include "features/common/message_bar.h"

#include <QDialog>
#include <QFuture>
#include <QObject>

#include <exception>
#include <functional>

namespace virav {

// Runs one user action at a time through its steps: it marks the action busy, runs each step when
// the one before has its value, and ends with the outcome told once, in a tone. A failed step (an
// exception in a future, or thrown by the step that follows it) ends the action with "Error: " and
// the message, in red. Steps of an action are dropped when the runner goes: make it a child of
// the screen or state object that owns the action.
class ActionRunner : public QObject {
    Q_OBJECT

public:
    using Tone = MessageBar::Tone;
    // Where outcomes go: a message bar, a line of the page's state…
    using Report = std::function<void(const QString& text, Tone tone)>;

    ActionRunner(Report report, QObject* parent);
    // Tells outcomes in the bar while it exists.
    ActionRunner(MessageBar& bar, QObject* parent);

    bool isBusy() const { return busy_; }

    // Starts an action: false, and nothing changes, while another runs.
    bool begin();
    // Ends the running action, quietly or with an outcome.
    void finish();
    void finish(const QString& text, Tone tone);
    // Ends the running action with "Error: " and what the exception says.
    void fail(const std::exception_ptr& error);

    // next(value) once the future has its value; a failure of the future or of next fails the
    // action. The returned future ends after next (or after the failure is told).
    template <class T, class Next>
    QFuture<void> after(QFuture<T> future, Next next)
    {
        return handOver(std::move(future)).then(this, [this, next = std::move(next)](QFuture<T> settled) mutable {
            try {
                if constexpr (std::is_void_v<T>) {
                    settled.waitForFinished();  // rethrows the step's failure
                    next();
                } else {
                    next(settled.result());
                }
            } catch (...) {
                fail(std::current_exception());
            }
        });
    }

    template <class T, class Next>
    QFuture<void> after(const HandOver<T>& handed, Next next)
    {
        return after(handed.future(), std::move(next));
    }

    // Opens the dialog; onAccept(dialog) when it is accepted, else the action ends quietly. The
    // dialog is deleted once it closes.
    template <class Dialog, class OnAccept>
    void ask(Dialog* dialog, OnAccept onAccept)
    {
        connect(dialog, &QDialog::finished, this, [this, dialog, onAccept = std::move(onAccept)](int result) mutable {
            dialog->deleteLater();
            if (result != QDialog::Accepted) {
                finish();
                return;
            }
            try {
                onAccept(*dialog);
            } catch (...) {
                fail(std::current_exception());
            }
        });
        dialog->open();
    }

signals:
    // From the start of an action to its end, whatever the outcome.
    void busyChanged(bool busy);

private:
    Report report_;
    bool busy_ = false;
};

}  // namespace virav
