#!/usr/bin/env bash
# Installs what is missing, builds, and starts the application.
#
# A new installation needs the password of its first administrator account in VIRAV_SEED_PASSWORD
# (8 lower-case letters and digits). When it is not set and there is no database yet, one is made
# up here, handed to the application and printed once: write it down, it is not shown again.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"

data_home=${XDG_DATA_HOME:-$HOME/.local/share}
[[ $data_home == /* ]] || data_home=$HOME/.local/share  # a relative XDG_DATA_HOME is ignored, as Qt does
database=$data_home/ViRAV/virav.db
if [[ -z ${VIRAV_SEED_PASSWORD+set} && ! -e $database ]]; then
  VIRAV_SEED_PASSWORD=$(python3 -c 'import secrets, string
alphabet = string.ascii_lowercase + string.digits
print("".join(secrets.choice(alphabet) for _ in range(8)))')
  export VIRAV_SEED_PASSWORD
  printf 'First start: sign in as "admin" with the password %s\n' "$VIRAV_SEED_PASSWORD"
fi

exec "${VIRAV_BUILD_DIR:-$root/build}/virav" "$@"
