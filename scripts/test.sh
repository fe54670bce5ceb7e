#!/usr/bin/env bash
# Builds everything once with clang under the address and undefined-behaviour
# sanitizers, runs every test there (the slow ones too), then runs every fuzz
# target of the same build for five seconds. Prints how long each part took.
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
# One clang build serves the tests and the fuzz targets: the address and
# undefined-behaviour sanitizers in everything, the fuzzer's coverage in the
# libraries. Precompiled headers and lld shorten the cold build. -O1 keeps
# the sanitized code the tests run most quick (the runtime, storage, import
# and lookups); the test programs' own files, the screens and the report
# layouts need no optimising. No debug information: the sanitizers' reports
# name the functions, and the undefined-behaviour checks their source lines.
# Compiling in batches (LORGIS_UNITY) takes some 40% off the build. The
# programs are linked at fixed addresses (-no-pie): a test run starts some
# thousands of them, and a position-independent one of this size spends a
# tenth of a second relocating itself at every start.
CC=clang CXX=clang++ cmake -S . -B build-ci "${generator[@]}" -DCMAKE_BUILD_TYPE=None \
  -DCMAKE_CXX_FLAGS="-O1" -DCMAKE_EXE_LINKER_FLAGS="-fuse-ld=lld -no-pie" \
  -DLORGIS_SANITIZE=ON -DLORGIS_FUZZ=ON -DLORGIS_PCH=ON -DLORGIS_UNITY=ON -DLORGIS_TEST_SHARDS=ON \
  -DLORGIS_NO_OPT="tests;reports;editors;forms;certificates;demo" >/dev/null
cmake --build build-ci -j"$jobs"
built=$SECONDS

echo "== tests"
# Twice as many tests as cores: the terminal tests and the tests waiting for
# the shared default installation spend most of their time asleep.
(cd build-ci && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$((jobs * 2))" --timeout 900)
tested=$SECONDS

echo "== fuzz targets"
LORGIS_FUZZ_BUILD=build-ci bash scripts/fuzz.sh 5 all
done_at=$SECONDS
printf 'test.sh took %dm%02ds: packages %ds, build %ds, tests %ds, fuzz targets %ds (%d cores)\n' \
  $(((done_at - start) / 60)) $(((done_at - start) % 60)) $((deps_done - start)) $((built - deps_done)) \
  $((tested - built)) $((done_at - tested)) "$jobs"
