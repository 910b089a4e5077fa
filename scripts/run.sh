#!/usr/bin/env bash
# Installs what is missing, builds (silently when there is nothing to build), and starts the application.
# The first start and its password: see launch.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh"
exec "$root/scripts/launch.sh" "${VIRAV_BUILD_DIR:-$root/build}/virav" "$@"
