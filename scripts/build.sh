#!/usr/bin/env bash
# Configures and builds everything into build/ (or $VIRAV_BUILD_DIR). Prints nothing when everything
# is up to date.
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
cmake --build "$build_dir" --parallel "$(nproc)" |
  sed -u -e '/Re-checking globbed directories\.\.\.$/d' -e '/^ninja: no work to do\.$/d'
