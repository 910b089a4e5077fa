#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds (warnings are errors when CI is set), and
# runs every test. Exits non-zero when the formatting differs, the build fails, or any test fails.
#
# The tests run in a private D-Bus session with a throwaway gnome-keyring (see with_test_keyring.sh),
# so the secure-store tests use a real Secret Service without touching the user's own keyrings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
# The code must be formatted as .clang-format says before anything builds; in CI a warning fails
# the build (see build.sh).
"$root/scripts/check_format.sh"
"$root/scripts/build.sh"
build_dir=${VIRAV_BUILD_DIR:-$root/build}
export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
exec "$root/scripts/with_test_keyring.sh" ctest --output-on-failure --parallel "$(nproc)" "$@"
