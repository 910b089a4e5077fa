#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds (warnings are errors when CI is set), and
# runs every test. Exits non-zero when the formatting differs, the build fails, or any test fails.
#
# The tests run in a private D-Bus session with a throwaway gnome-keyring, created and unlocked
# with a random password, so the secure-store tests use a real Secret Service without touching
# the user's own keyrings. Without dbus-run-session they run plainly and those tests skip.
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
run_ctest=(ctest --output-on-failure --parallel "$(nproc)" "$@")

if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  echo "test.sh: dbus-run-session or gnome-keyring-daemon is missing; the secure-store tests will skip." >&2
  exec "${run_ctest[@]}"
fi

keyring_dir=$(mktemp -d)
trap 'rm -rf "$keyring_dir"' EXIT
mkdir -m 700 "$keyring_dir/data" "$keyring_dir/runtime"

# Runs inside the session. The bus starts without a display, so a keyring prompt, should one ever
# be asked for, fails at once instead of waiting for a click; the tests get the display back.
inside_session='
set -euo pipefail
head -c 32 /dev/urandom | base64 |
  XDG_DATA_HOME="$VIRAV_KEYRING_DIR/data" XDG_RUNTIME_DIR="$VIRAV_KEYRING_DIR/runtime" \
  gnome-keyring-daemon --unlock --components=secrets >/dev/null
# Asking for the Secret Service before the daemon owns its name would start a second daemon.
ready=
for _ in $(seq 100); do
  if dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
       org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q true; then
    ready=1; break
  fi
  sleep 0.1
done
[[ -n $ready ]] || echo "test.sh: the Secret Service did not start; the secure-store tests will skip." >&2
[[ -z $VIRAV_OUTER_DISPLAY ]] || export DISPLAY=$VIRAV_OUTER_DISPLAY
[[ -z $VIRAV_OUTER_WAYLAND_DISPLAY ]] || export WAYLAND_DISPLAY=$VIRAV_OUTER_WAYLAND_DISPLAY
unset VIRAV_KEYRING_DIR VIRAV_OUTER_DISPLAY VIRAV_OUTER_WAYLAND_DISPLAY
exec "$@"
'
status=0
env -u DISPLAY -u WAYLAND_DISPLAY \
  VIRAV_KEYRING_DIR="$keyring_dir" VIRAV_OUTER_DISPLAY="${DISPLAY-}" VIRAV_OUTER_WAYLAND_DISPLAY="${WAYLAND_DISPLAY-}" \
  dbus-run-session -- bash -c "$inside_session" test.sh "${run_ctest[@]}" || status=$?
exit "$status"
