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
# The reader's messages go through the translation helper, which is Qt Core's.
core_sources=(src/steps/json_read.cpp src/steps/json_write.cpp src/steps/json_value.cpp
              src/steps/number_text.cpp src/steps/decimal.cpp src/steps/texts.cpp)
read -ra qt_cflags <<<"$(pkg-config --cflags Qt6Core)"
read -ra qt_libs <<<"$(pkg-config --libs Qt6Core)"

"$CXX" "${flags[@]}" "${qt_cflags[@]}" -o "$out/script_reader_fuzz" fuzz/script_reader_fuzz.cpp \
  "${core_sources[@]}" "${qt_libs[@]}"
"$CXX" "${flags[@]}" "${qt_cflags[@]}" -o "$out/entry_parse_fuzz" \
  fuzz/entry_parse_fuzz.cpp src/steps/entry_parse.cpp "${core_sources[@]}" "${qt_libs[@]}"

run() {
  local target="$1" corpus="$2"
  echo "== $target, ${seconds}s"
  "$out/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/" \
    -rss_limit_mb=4096 "$out/corpus/$corpus" "fuzz/corpus/$corpus"
}
run script_reader_fuzz reader
run entry_parse_fuzz entry
