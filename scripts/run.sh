#!/usr/bin/env bash
# Installs what is missing, builds the application and the stand-in hub (silently when there is
# nothing to build), and starts the application. The tests and the benchmarks are left to
# scripts/test.sh and scripts/bench.sh. The first start and its password: see launch.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
"$root/scripts/build.sh" virav virav_sync_hub
exec "$root/scripts/launch.sh" "${VIRAV_BUILD_DIR:-$root/build}/virav" "$@"
