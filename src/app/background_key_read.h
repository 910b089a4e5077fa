#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QThread>

namespace virav {

class SecureStore;

// Reads the database key from the secure store, or creates it there, on a thread of its own: the
// store's connection and its round trips then overlap with building the window on the UI thread.
// The thread runs an event loop, which the secure store's jobs need.
class BackgroundKeyRead {
public:
    // store must outlive this object.
    explicit BackgroundKeyRead(SecureStore& store);
    // Stops the thread; a read still under way is abandoned and its future never finishes.
    ~BackgroundKeyRead();
    BackgroundKeyRead(const BackgroundKeyRead&) = delete;
    BackgroundKeyRead& operator=(const BackgroundKeyRead&) = delete;

    // Starts the read; the future finishes with the key text or with the store's error. Its
    // continuations choose their own thread, as every QFuture's do.
    QFuture<QString> start();

private:
    SecureStore& store_;
    QThread thread_;
    QObject context_;  // lives on thread_ once started
};

}  // namespace virav
