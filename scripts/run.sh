#!/usr/bin/env bash
# Builds the program and starts it on its default installation.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target lorgis
exec build/lorgis "$@"
