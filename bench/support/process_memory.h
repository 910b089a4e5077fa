#pragma once

namespace virav::bench {

// Resident memory figures of this process in KiB, from /proc/self/status; -1 where it cannot be read.
long residentKiB();
long peakResidentKiB();

// Hands unused heap back and starts the peak afresh from the present resident size, so that the
// next peak is the next step's alone.
void resetPeakResident();

}  // namespace virav::bench
