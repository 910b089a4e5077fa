#pragma once

namespace virav::platform {

// Lowers the calling thread's scheduling priority one notch below normal work, for threads that
// prepare work another thread consumes (reading a file for the thread that writes it to the
// database). The consumer then gets its core whenever it can run, while the background threads
// still take every moment it leaves. Threads the calling thread starts afterwards inherit the
// lower priority.
//
// One way only: an unprivileged thread cannot raise its priority again, so call it only on a thread
// that ends with the work (never on a thread of a shared pool). Does nothing where the platform
// gives no per-thread priority. True when the priority was lowered.
bool lowerThreadPriority();

// The calling thread's priority as the platform counts it (on Linux, its nice value: higher is
// lower); 0 where the platform gives none.
int threadPriorityLevel();

}  // namespace virav::platform
