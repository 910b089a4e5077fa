#pragma once

namespace virav::platform {

// Lets the calling thread give way to the application's other threads when the cores are all busy:
// for threads that work ahead of another one that waits on them, such as a masterlist read and
// converted while the database thread inserts it. The inserts are the slowest stage and cannot be
// split; the reading keeps far enough ahead on whatever core is left. On an idle machine it runs
// as fast as before.
//
// For a thread of a pool of its own only: the change lasts as long as the thread, and an ordinary
// user cannot take it back.
void lowerCurrentThreadPriority();

}  // namespace virav::platform
