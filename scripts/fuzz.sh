#!/usr/bin/env bash
# Builds the libFuzzer targets of the script reader and the entry parsers with
# clang and runs each for a bounded time.
#   scripts/fuzz.sh [seconds per target, default 60]
# New inputs go to build-fuzz/corpus/<target>; the seeds in fuzz/corpus are
# only read. A crash leaves its input in build-fuzz/ (crash-*): keep it as a
# regression input in fuzz/corpus/<target>/ once fixed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
out="${FUZZ_BUILD_DIR:-build-fuzz}"
mkdir -p "$out/corpus/reader" "$out/corpus/entry"

CXX="${CXX_FUZZ:-clang++}"
flags=(-std=c++20 -O1 -g -fPIC -fno-omit-frame-pointer -Wall -Wextra
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Isrc)
core_sources=(src/steps/json_read.cpp src/steps/json_write.cpp src/steps/json_value.cpp
              src/steps/number_text.cpp src/steps/decimal.cpp)

"$CXX" "${flags[@]}" -o "$out/script_reader_fuzz" fuzz/script_reader_fuzz.cpp "${core_sources[@]}"
# shellcheck disable=SC2046
"$CXX" "${flags[@]}" $(pkg-config --cflags Qt6Core) -o "$out/entry_parse_fuzz" \
  fuzz/entry_parse_fuzz.cpp src/steps/entry_parse.cpp "${core_sources[@]}" \
  $(pkg-config --libs Qt6Core)

run() {
  local target="$1" corpus="$2"
  echo "== $target, ${seconds}s"
  "$out/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/" \
    -rss_limit_mb=4096 "$out/corpus/$corpus" "fuzz/corpus/$corpus"
}
run script_reader_fuzz reader
run entry_parse_fuzz entry
