#!/usr/bin/env bash
# Builds and runs the tests under sanitizers:
#  - every test with AddressSanitizer and UndefinedBehaviorSanitizer,
#  - the threaded tests with ThreadSanitizer.
# Any report fails the run. Suppressions live in scripts/sanitizers/ and name
# frames inside Qt or Xlib only.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh

supp="$PWD/scripts/sanitizers"
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")

# -O1 and line tables only: what the sanitizers' reports need, at two thirds
# of the compile time of the usual -O2 -g.
build() {  # dir, sanitizers, [targets...]
  local dir="$1" sanitizers="$2"
  shift 2
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTUMBLEWICK_BENCH=OFF \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" \
    -DTUMBLEWICK_SANITIZE="$sanitizers" >/dev/null
  cmake --build "$dir" -j"$(nproc)" ${1:+--target "$@"}
}

echo "== AddressSanitizer + UndefinedBehaviorSanitizer: every test"
build build-asan address,undefined
(
  cd build-asan
  export ASAN_OPTIONS="abort_on_error=1:detect_leaks=1:suppressions=$supp/asan.supp"
  export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  "${xvfb[@]}" ctest --output-on-failure --timeout 900 -j"$(nproc)"
)

echo "== ThreadSanitizer: the threaded tests"
build build-tsan thread tests_steps tests_playback tests_capture tests_platform tests_stress
(
  cd build-tsan
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$supp/tsan.supp"
  # tests_app holds the Qt window tests; its posting helper test runs here too.
  # The X11 injector's actions are read back from a window of another
  # process, one thread on each side, so this run has nothing to find there;
  # the instrumented window now and then came up or took its keys too slowly
  # for their waits. They run in the plain and the AddressSanitizer runs.
  "${xvfb[@]}" ctest --output-on-failure --timeout 900 -j"$(nproc)" \
    -R '^(steps|playback|capture|platform|stress)\.' -E '^platform\.X11Actions\.'
)
