#pragma once

#include "features/common/action_runner.h"

namespace virav {

// A runner of its own for one media action, so that two actions can run interleaved; it tells the
// outcome in the bar and goes once its action has ended.
inline ActionRunner* startMediaAction(MessageBar& bar, QObject* owner)
{
    auto* runner = new ActionRunner(bar, owner);
    QObject::connect(runner, &ActionRunner::busyChanged, runner, [runner](bool busy) {
        if (!busy)
            runner->deleteLater();
    });
    runner->begin();
    return runner;
}

}  // namespace virav
