#!/usr/bin/env bash
# Configures and builds everything into build/ (or $VIRAV_BUILD_DIR). Prints nothing when everything
# is up to date.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VIRAV_BUILD_DIR:-$root/build}
build_type=${VIRAV_BUILD_TYPE:-RelWithDebInfo}
# Once configured, Ninja runs CMake again by itself whenever a CMakeLists.txt or a globbed folder changes.
if [[ ! -f $build_dir/build.ninja ]] ||
   ! grep -qx "CMAKE_BUILD_TYPE:STRING=$build_type" "$build_dir/CMakeCache.txt" 2>/dev/null; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" >/dev/null
fi
# A dry run lists what would be done; the re-check of the globbed folders is listed every time.
pending=$(cmake --build "$build_dir" -- -n | grep -v -e '^ninja: no work to do\.$' -e 'Re-checking globbed directories' || true)
if [[ -n $pending ]]; then
  cmake --build "$build_dir" --parallel "$(nproc)"
fi
