#!/usr/bin/env bash
# Configures and builds into build/ (or $VIRAV_BUILD_DIR): the named targets, or every target (the
# application, the hub, the tests and the benchmarks) when none is named. Prints nothing when they
# are up to date. Runs CMAKE_BUILD_PARALLEL_LEVEL jobs at once when it is set, else one per core.
#
#   scripts/build.sh [target ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${VIRAV_BUILD_DIR:-$root/build}
build_type=${VIRAV_BUILD_TYPE:-RelWithDebInfo}
# Warnings fail CI's build (CI is set there); elsewhere they are shown and the build goes on.
werror=${VIRAV_WARNINGS_AS_ERRORS:-$([[ -n ${CI:-} ]] && echo ON || echo OFF)}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
# Once configured, Ninja runs CMake again by itself whenever a CMakeLists.txt or a globbed folder changes.
if [[ ! -f $build_dir/build.ninja ]] ||
   ! grep -qx "CMAKE_BUILD_TYPE:STRING=$build_type" "$build_dir/CMakeCache.txt" 2>/dev/null ||
   ! grep -qx "VIRAV_WARNINGS_AS_ERRORS:BOOL=$werror" "$build_dir/CMakeCache.txt" 2>/dev/null; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE="$build_type" \
        -DVIRAV_WARNINGS_AS_ERRORS="$werror" "${launcher[@]}" >/dev/null
fi
# Ninja's two lines for a build that found nothing to do are left out, so an up-to-date build is
# silent; a real build still shows its progress and every message.
targets=()
(($# == 0)) || targets=(--target "$@")
cmake --build "$build_dir" --parallel "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}" |
  sed -u -e '/Re-checking globbed directories\.\.\.$/d' -e '/^ninja: no work to do\.$/d'
