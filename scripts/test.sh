#!/usr/bin/env bash
# Builds everything and runs every test twice: a normal build, then an
# address+undefined sanitizer build; then the core fuzz targets, five seconds each.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
# The DBF interoperability test reads and writes tables with the npm package
# dbffile; without npm it is skipped.
if command -v npm >/dev/null 2>&1; then
  npm ci --prefix tests/interop --no-audit --no-fund >/dev/null ||
    echo "npm ci failed: the DBF interoperability test will be skipped"
fi
jobs=$(nproc)

build_and_test() {
  local dir=$1; shift
  cmake -S . -B "$dir" "$@" >/dev/null
  cmake --build "$dir" -j"$jobs"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 600)
}

echo "== normal build"
# -O1: the tests need no more, and it compiles a quarter faster than -O2.
build_and_test build-test -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1"
echo "== sanitizer build"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  build_and_test build-san -DLORGIS_SANITIZE=ON -DCMAKE_BUILD_TYPE=None -DCMAKE_CXX_FLAGS="-O1 -g1"
echo "== fuzz targets"
bash scripts/fuzz.sh 5
