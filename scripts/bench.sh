#!/usr/bin/env bash
# Builds the benchmarks (Release, in build-bench/), runs every one of them
# under an Xvfb started here, and prints one table: each figure, its value,
# its target, and whether it meets it. pass_through_bench starts a headless
# sway of its own, as the Wayland tests do, for what recording there adds to
# each click; shell_press_bench starts a headless GNOME Shell of its own for
# what its extension's reading of presses costs while a recording runs.
#
# Benchmarks are measurements, not tests: a missed target shows as "NO" and
# the exit status stays 0. Only a failed build exits non-zero.
#
# A benchmark program reports each figure on a line of its own:
#   BENCH|<figure>|<value>|<unit>|<op>|<target>     (op is < or <=)
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh || exit 1

build=build-bench
if ! cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DTUMBLEWICK_TESTS=OFF \
       -DTUMBLEWICK_BENCH=ON -DTUMBLEWICK_SANITIZE= >/dev/null ||
   ! cmake --build "$build" -j"$(nproc)"; then
  echo "bench.sh: the benchmarks did not build" >&2
  exit 1
fi

programs=()
for src in bench/*.cpp; do
  programs+=("$build/bench/$(basename "$src" .cpp)")
done

out=$(mktemp)
trap 'rm -f "$out"' EXIT

# One display for all of them; each program runs on its own, never two at a
# time, so that they do not measure each other.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
  for program in "$@"; do
    echo "== $(basename "$program")"
    timeout 900 "$program"
    status=$?
    [[ $status -ne 0 ]] && echo "BENCH-EXIT|$(basename "$program")|$status"
  done
' bench "${programs[@]}" 2>&1 | tee "$out"

echo
awk -F'|' '
  $1 == "BENCH" && NF == 6 {
    n++
    figure[n] = $2
    value[n] = $3 " " $4
    target[n] = $5 " " $6 " " $4
    if ($3 !~ /^-?[0-9.]+([eE][-+]?[0-9]+)?$/) met[n] = "NO"
    else if ($5 == "<") met[n] = ($3 + 0 < $6 + 0) ? "yes" : "NO"
    else if ($5 == "<=") met[n] = ($3 + 0 <= $6 + 0) ? "yes" : "NO"
    else met[n] = "NO"
  }
  $1 == "BENCH-EXIT" { failed = failed "  " $2 " ended with status " $3 "\n" }
  END {
    wf = length("Figure"); wv = length("Value"); wt = length("Target")
    for (i = 1; i <= n; i++) {
      if (length(figure[i]) > wf) wf = length(figure[i])
      if (length(value[i]) > wv) wv = length(value[i])
      if (length(target[i]) > wt) wt = length(target[i])
    }
    fmt = "%-" wf "s  %" wv "s  %-" wt "s  %s\n"
    printf fmt, "Figure", "Value", "Target", "Met"
    for (i = 1; i <= n; i++) printf fmt, figure[i], value[i], target[i], met[i]
    if (failed != "") printf "\nPrograms that did not finish (their figures may be missing):\n%s", failed
  }
' "$out"
exit 0
