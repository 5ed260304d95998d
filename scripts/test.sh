#!/usr/bin/env bash
# Builds Tumblewick and runs every test. Tests that need a display run under
# an Xvfb started here (the X11 tests start private ones of their own too).
set -euo pipefail
cd "$(dirname "$0")/.."
# The benchmarks are left out: scripts/bench.sh builds them, in Release.
bash scripts/build.sh -DTUMBLEWICK_BENCH=OFF
cd build
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" \
  ctest --output-on-failure --timeout 600 -j"$(nproc)"
