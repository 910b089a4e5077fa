#pragma once

namespace virav {

// Starts OpenSSL for the whole process without its exit handler. Call it before anything else in
// the process uses OpenSSL; later calls change nothing. A program that loads this layer has it
// called from its QCoreApplication's constructor.
//
// Why: OpenSSL frees its shared state from an exit handler, while each thread's own state (its
// random generator, its error queue) is freed by that thread's end. Qt's pool threads let
// QThread::wait() return a moment before the system thread ends, so the last ones can end while
// the exit handlers run: a thread ending after OpenSSL's handler keeps its state for good, and one
// ending during it reads what the handler frees. Without the handler the shared state lives until
// the process is gone, and every thread frees its own whenever it ends.
void startOpenSsl();

}  // namespace virav
