#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for N seconds.
#   scripts/fuzz.sh [seconds=10] [core|all]
# "core" (the default) takes the targets of the storage layer and below:
# the readers of DBF, DBT and NTX files written by other programs, the
# terminal input decoder and the expression compiler. "all" adds the rest.
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-10}
group=${2:-core}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DLORGIS_FUZZ=ON -DLORGIS_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "fuzz_$group"
while read -r name; do
  [[ -n $name ]] || continue
  f=$PWD/build-fuzz/fuzz/$name
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  [[ -d $corpus ]] && cp -r "$corpus"/. "$work"/
  echo "-- $name for ${secs}s"
  # A crash or leak fails the run; its input is kept in the work folder.
  if ! (cd "$work" && "$f" -max_total_time="$secs" -rss_limit_mb=2048 -print_final_stats=0 . >"$work/log" 2>&1); then
    tail -n 40 "$work/log"
    echo "fuzz target $name failed; its inputs are in $work"
    exit 1
  fi
  tail -n 1 "$work/log"
  rm -rf "$work"
done <"build-fuzz/fuzz/$group.list"
