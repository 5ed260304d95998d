#!/usr/bin/env bash
# Installs everything (scripts/deps.sh), then configures and builds the
# program, its tests and its benchmarks into build/ (the program lands at
# build/tumblewick). Extra arguments go to the configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O2 -g -DNDEBUG" -DTUMBLEWICK_TESTS=ON -DTUMBLEWICK_BENCH=ON "$@" >/dev/null
cmake --build build -j"$(nproc)"
