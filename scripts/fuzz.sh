#!/usr/bin/env bash
# Runs the libFuzzer targets for N seconds each, side by side on every core.
#   scripts/fuzz.sh [seconds=10] [core|all]
# "core" (the default) takes the targets of the storage layer and below:
# the readers of DBF, DBT and NTX files written by other programs, the
# terminal input decoder and the expression compiler, and the readers of
# received files. "all" adds the rest.
# The targets are built with clang in build-fuzz, unless LORGIS_FUZZ_BUILD
# names a build folder that has them already (the test command's build).
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-10}
group=${2:-core}
build=${LORGIS_FUZZ_BUILD:-}
if [[ -z $build ]]; then
  build=build-fuzz
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1" \
    -DLORGIS_FUZZ=ON -DLORGIS_TESTS=OFF -DLORGIS_PCH=ON >/dev/null
  cmake --build "$build" -j"$(nproc)" --target "fuzz_$group"
fi
build=$(cd "$build" && pwd)

# run_one NAME: runs one target on a copy of its seed corpus; a crash or a
# leak fails it and keeps its inputs in the work folder.
run_one() {
  local name=$1
  local f=$build/fuzz/$name corpus=fuzz/corpus/${name#fuzz_} work
  work=$(mktemp -d)
  [[ -d $corpus ]] && cp -r "$corpus"/. "$work"/
  if ! (cd "$work" && "$f" -max_total_time="$secs" -rss_limit_mb=2048 -print_final_stats=0 . >"$work/log" 2>&1); then
    tail -n 40 "$work/log"
    echo "fuzz target $name failed; its inputs are in $work"
    return 1
  fi
  echo "-- $name ${secs}s: $(tail -n 1 "$work/log")"
  rm -rf "$work"
}
export -f run_one
export build secs
grep -v '^$' "$build/fuzz/$group.list" | xargs -P "$(nproc)" -I{} bash -c 'run_one {}'
