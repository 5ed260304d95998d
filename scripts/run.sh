#!/usr/bin/env bash
# Installs what building and running need, builds the program and what
# installing it takes (its icons and manual page; no tests, no benchmarks)
# into build/, so that `cmake --install build` works next, and starts it
# from the project folder, where its icon is and where it writes
# my_first_script.json. Arguments go to the program. Says how long each step
# took.
set -euo pipefail
cd "$(dirname "$0")/.."
start=$SECONDS
phase=$SECONDS
took() {
  echo "run.sh: $1 in $((SECONDS - phase)) s" >&2
  phase=$SECONDS
}
bash scripts/deps.sh build run
took "packages checked"
# -O1 and no debug information: a third less to compile than -O2 -g, for a
# program whose work is waiting between clicks (build.sh puts -O2 -g back).
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" \
  -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -DNDEBUG" -DTUMBLEWICK_TESTS=OFF -DTUMBLEWICK_BENCH=OFF >/dev/null
took "configured"
cmake --build build -j"$(nproc)" --target tumblewick tumblewick_data
took "program built"
echo "run.sh: starting build/tumblewick, $((SECONDS - start)) s after the start" >&2
exec ./build/tumblewick "$@"
