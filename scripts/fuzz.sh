#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for N seconds (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
secs=${1:-10}
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1" \
  -DLORGIS_FUZZ=ON -DLORGIS_TESTS=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target fuzz_all
shopt -s nullglob
for f in build-fuzz/fuzz/fuzz_*; do
  [[ -x $f && -f $f ]] || continue
  name=$(basename "$f")
  corpus=fuzz/corpus/${name#fuzz_}
  work=$(mktemp -d)
  [[ -d $corpus ]] && cp -r "$corpus"/. "$work"/
  echo "-- $name for ${secs}s"
  (cd "$work" && "$OLDPWD/$f" -max_total_time="$secs" -rss_limit_mb=2048 -print_final_stats=0 . 2>&1 | tail -n 3)
  rm -rf "$work"
done
