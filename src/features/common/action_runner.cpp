/*
 * Holds one action's busy flag: begin sets it, finish or fail clears it and emits busyChanged only
 * on a real change. Outcomes go to the report function.
 */
#include "features/common/action_runner.h"

#include "core/state/exception_message.h"

#include <QPointer>

namespace virav {

ActionRunner::ActionRunner(Report report, QObject* parent) : QObject(parent), report_(std::move(report))
{}

// A QPointer guards the bar, so an outcome told after the bar is destroyed is dropped.
ActionRunner::ActionRunner(MessageBar& bar, QObject* parent)
    : ActionRunner(
          [shown = QPointer<MessageBar>(&bar)](const QString& text, Tone tone) {
              if (shown)
                  shown->showMessage(text, tone);
          },
          parent)
{}

bool ActionRunner::begin()
{
    if (busy_)
        return false;
    busy_ = true;
    emit busyChanged(true);
    return true;
}

void ActionRunner::finish()
{
    // std::exchange clears the flag and returns the old value, so a repeated finish emits nothing.
    if (!std::exchange(busy_, false))
        return;
    emit busyChanged(false);
}

void ActionRunner::finish(const QString& text, Tone tone)
{
    if (!busy_)
        return;
    // The outcome first: whoever follows the busy flag sees the action over with its message there.
    report_(text, tone);
    finish();
}

void ActionRunner::fail(const std::exception_ptr& error)
{
    finish(QStringLiteral("Error: ") + state::exceptionMessage(error), Tone::Error);
}

}  // namespace virav
