#pragma once

#include <QObject>
#include <QTimer>

namespace virav {

// Calls a receiver's function once, on a later turn of the event loop than the one it was asked
// in. A queued call runs in the same pass as the events that queued it, so the window could not
// paint or answer in between; a timer of no interval waits for the next pass.
class NextTurn {
public:
    template <class Receiver>
    NextTurn(Receiver* receiver, void (Receiver::*function)())
    {
        timer_.setSingleShot(true);
        timer_.setInterval(0);
        QObject::connect(&timer_, &QTimer::timeout, receiver, function);
    }

    // Asked again before it ran, it still runs once.
    void ask() { timer_.start(); }
    void cancel() { timer_.stop(); }

private:
    QTimer timer_;
};

}  // namespace virav
