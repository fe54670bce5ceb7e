#!/usr/bin/env bash
# Builds the program, creates its default installation when it is missing
# ($LORGIS_HOME, else ./install) and starts the program on it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target lorgis lorgis-setup
export LORGIS_HOME="${LORGIS_HOME:-$PWD/install}"
build/lorgis-setup "$LORGIS_HOME"
exec build/lorgis "$@"
