#!/usr/bin/env bash
# Builds the engine tests (tests/core, tests/data) with AddressSanitizer and UndefinedBehaviorSanitizer
# into build-sanitize/ (or $VIRAV_SANITIZE_BUILD_DIR) and runs them; any report fails the run.
# Extra arguments go to ctest (for example -R tst_money).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build_dir=${VIRAV_SANITIZE_BUILD_DIR:-$root/build-sanitize}
if [[ ! -f $build_dir/build.ninja ]]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIRAV_SANITIZE=ON \
        -DVIRAV_BUILD_BENCHMARKS=OFF >/dev/null
fi
cd "$build_dir"
mapfile -t engine_tests < <(ctest -N -L engine | sed -n 's/^ *Test *#[0-9]*: //p')
cmake --build . --parallel "$(nproc)" --target "${engine_tests[@]}"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
exec ctest --output-on-failure --parallel "$(nproc)" -L engine "$@"
