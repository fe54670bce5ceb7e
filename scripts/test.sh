#!/usr/bin/env bash
# Builds everything once under the address and undefined-behaviour
# sanitizers and runs every test there (the slow ones too); then builds the
# fuzz targets with clang and runs every one for five seconds. Prints how
# long each part took.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
bash scripts/deps.sh
deps_done=$SECONDS
# The DBF interoperability test reads and writes tables with the npm package
# dbffile; without npm it is skipped.
if command -v npm >/dev/null 2>&1; then
  npm ci --prefix tests/interop --no-audit --no-fund >/dev/null ||
    echo "npm ci failed: the DBF interoperability test will be skipped"
fi
jobs=$(nproc)
generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)

echo "== sanitizer build"
# One build of everything under the address and undefined-behaviour
# sanitizers, -O1 as the tests need; precompiled headers and lld shorten it.
# The fuzz targets get their own clang build below (the storage layer and
# what the received files' readers use).
cmake -S . -B build-ci "${generator[@]}" -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld" \
  -DLORGIS_SANITIZE=ON -DLORGIS_PCH=ON >/dev/null
cmake --build build-ci -j"$jobs"
built=$SECONDS

echo "== tests"
(cd build-ci && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs" --timeout 900)
tested=$SECONDS

echo "== fuzz targets"
bash scripts/fuzz.sh 5 all
done_at=$SECONDS
printf 'test.sh took %dm%02ds: packages %ds, build %ds, tests %ds, fuzz targets %ds (%d cores)\n' \
  $(((done_at - start) / 60)) $(((done_at - start) % 60)) $((deps_done - start)) $((built - deps_done)) \
  $((tested - built)) $((done_at - tested)) "$jobs"
