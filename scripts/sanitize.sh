#!/usr/bin/env bash
# Builds tests with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/ (or $VIRAV_SANITIZE_BUILD_DIR) and runs them; any report fails the run.
#
#   scripts/sanitize.sh [--all] [ctest arguments...]
#
# By default the engine tests (tests/core, tests/data). With --all, every target is built and every
# test runs, the screens' included, in the throwaway keyring session of test.sh. Extra arguments go
# to ctest (for example -R tst_money). $VIRAV_JOBS sets how many compile and test jobs run at once
# (all processors by default). Leaks that belong to Qt or the system libraries, never to this
# project, are suppressed by scripts/lsan.supp, which says why for each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
all=
if [[ ${1-} == --all ]]; then
  all=1
  shift
fi
jobs=${VIRAV_JOBS:-$(nproc)}
"$root/scripts/setup.sh"
build_dir=${VIRAV_SANITIZE_BUILD_DIR:-$root/build-sanitize}
if [[ ! -f $build_dir/build.ninja ]]; then
  cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVIRAV_SANITIZE=ON \
        -DVIRAV_BUILD_BENCHMARKS=OFF >/dev/null
fi
cd "$build_dir"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export LSAN_OPTIONS=suppressions=$root/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
if [[ -n $all ]]; then
  cmake --build . --parallel "$jobs"
  exec "$root/scripts/with_test_keyring.sh" ctest --output-on-failure --parallel "$jobs" "$@"
fi
mapfile -t engine_tests < <(ctest -N -L engine | sed -n 's/^ *Test *#[0-9]*: //p')
cmake --build . --parallel "$jobs" --target "${engine_tests[@]}"
exec ctest --output-on-failure --parallel "$jobs" -L engine "$@"
