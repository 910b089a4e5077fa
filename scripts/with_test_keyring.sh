#!/usr/bin/env bash
# Runs a command (the tests) in a private D-Bus session with a throwaway gnome-keyring, created and
# unlocked with a random password, so that the secure-store tests use a real Secret Service without
# touching the user's own keyrings. Without dbus-run-session or gnome-keyring-daemon the command
# runs plainly, and those tests skip. Exits with the command's status.
set -euo pipefail

if ! command -v dbus-run-session >/dev/null || ! command -v gnome-keyring-daemon >/dev/null; then
  echo "$(basename "$0"): dbus-run-session or gnome-keyring-daemon is missing; the secure-store tests will skip." >&2
  exec "$@"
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
[[ -n $ready ]] || echo "with_test_keyring.sh: the Secret Service did not start; the secure-store tests will skip." >&2
[[ -z $VIRAV_OUTER_DISPLAY ]] || export DISPLAY=$VIRAV_OUTER_DISPLAY
[[ -z $VIRAV_OUTER_WAYLAND_DISPLAY ]] || export WAYLAND_DISPLAY=$VIRAV_OUTER_WAYLAND_DISPLAY
unset VIRAV_KEYRING_DIR VIRAV_OUTER_DISPLAY VIRAV_OUTER_WAYLAND_DISPLAY
exec "$@"
'
status=0
env -u DISPLAY -u WAYLAND_DISPLAY \
  VIRAV_KEYRING_DIR="$keyring_dir" VIRAV_OUTER_DISPLAY="${DISPLAY-}" VIRAV_OUTER_WAYLAND_DISPLAY="${WAYLAND_DISPLAY-}" \
  dbus-run-session -- bash -c "$inside_session" with_test_keyring.sh "$@" || status=$?
exit "$status"
