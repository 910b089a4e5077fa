#pragma once

namespace virav::platform {

// With TZ unset, the C library looks at the system's zone file on disk before every local-time
// conversion, and a screen of dates makes thousands of them. This names the system's own zone in
// TZ, so the zone is read once and every later conversion works from memory.
//
// It only ever names the zone already in use: TZ is set when it was unset or empty, the system's
// zone id has a zone file the C library can load, and local offsets over the past and next year
// (every change of the zone among them) come out the same with TZ set as without. Otherwise nothing
// changes. The trade-off: a change of the system's zone while the application runs is picked up at
// its next start rather than at once.
//
// Changes the environment: call it first thing in main, before any thread starts. True when TZ was
// set.
bool pinLocalTimeZone();

}  // namespace virav::platform
