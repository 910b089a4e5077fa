#pragma once

#include <QTest>
#include <QWidget>

namespace virav::test {

// The shown descendant of root of class W, waited for while events run (a dialog of an action opens
// once the futures before it have answered); the last one when several show; nullptr when none
// shows in time.
template <class W>
W* shownChild(const QWidget& root, int timeoutMs = 5000)
{
    W* found = nullptr;
    (void)QTest::qWaitFor(
        [&] {
            for (W* candidate : root.findChildren<W*>()) {
                if (candidate->isVisible())
                    found = candidate;
            }
            return found != nullptr;
        },
        timeoutMs);
    return found;
}

}  // namespace virav::test
