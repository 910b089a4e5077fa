#pragma once

#include <QString>

namespace virav::test {

// Why the session's Secret Service cannot be used by a test, or "" when it can. A locked default
// collection counts as unusable: the store would ask for a password and wait. scripts/test.sh
// runs the tests in a private D-Bus session with an unlocked, throwaway gnome-keyring.
QString secretServiceUnavailableReason();

}  // namespace virav::test
