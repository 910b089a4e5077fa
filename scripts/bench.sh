#!/usr/bin/env bash
# Installs what is missing, builds a Release build into build-release/ (or $VIRAV_BENCH_BUILD_DIR)
# and runs the benchmarks, each printing its figures. With names, only those run:
#   scripts/bench.sh                       every benchmark, with its default sizes
#   scripts/bench.sh bench_masterlist_import
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh"
build_dir=${VIRAV_BENCH_BUILD_DIR:-$root/build-release}
VIRAV_BUILD_DIR="$build_dir" VIRAV_BUILD_TYPE=Release "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen

names=("$@")
if [[ ${#names[@]} -eq 0 ]]; then
  for program in "$build_dir"/bench/bench_*; do
    [[ -x $program && -f $program ]] && names+=("$(basename "$program")")
  done
fi
for name in "${names[@]}"; do
  echo "== $name"
  "$build_dir/bench/$name"
  echo
done
