#!/usr/bin/env bash
# Regenerates docs/screenshot.png from a real run: the program built in
# build/ (scripts/run.sh or scripts/build.sh first) under an Xvfb of its own,
# where a user's clicks are recorded through the F6 hotkey, then the window
# is captured. Needs xvfb-run, xdotool and ImageMagick (scripts/deps.sh test).
#   bash scripts/screenshot.sh [OUTPUT]      (default docs/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
program=$PWD/build/tumblewick
[[ -x $program ]] || { echo "screenshot.sh: build the program first: bash scripts/run.sh" >&2; exit 1; }
if [[ -z ${SCREENSHOT_INSIDE_XVFB:-} ]]; then
  exec env SCREENSHOT_INSIDE_XVFB=1 xvfb-run -a -s "-screen 0 1280x800x24 -noreset" \
    bash "$0" "$out"
fi

work=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT
# A settings file of its own keeps the default hotkeys, whatever the user chose.
export XDG_CONFIG_HOME=$work/config
export TUMBLEWICK_REPORT_WINDOW=1
(cd "$work" && exec "$program" >"$work/report.txt" 2>"$work/errors.txt") &
pid=$!

# Waits up to 30 s for standard output to hold a line matching $1.
wait_for() {
  for _ in $(seq 300); do
    grep -qE "$1" "$work/report.txt" && return 0
    kill -0 "$pid" 2>/dev/null || break
    xdotool sleep 0.1
  done
  echo "screenshot.sh: the program never reported '$1'; it said:" >&2
  cat "$work/report.txt" "$work/errors.txt" >&2
  exit 1
}

wait_for '^place '
window=$(xdotool search --sync --pid "$pid" --onlyvisible --name Tumblewick | head -n 1)
geometry=$(xdotool getwindowgeometry --shell "$window")
eval "$geometry"
# The user's clicks land to the right of the window, on the empty desktop.
xdotool key F6
wait_for '^status Recording'
left=$((X + WIDTH + 60))
for point in "0 40" "180 90" "90 260" "260 330"; do
  set -- $point
  xdotool mousemove $((left + $1)) $((Y + 60 + $2)) click 1
done
xdotool keydown shift mousemove $((left + 120)) $((Y + 460)) click 1 keyup shift
xdotool mousemove $((left + 200)) $((Y + 520)) click 3
xdotool key F6
wait_for '^status (Recorded|Stopped|Saved)'

# The window may still be painting its last change: capture until two
# captures in a row agree.
mkdir -p "$(dirname "$out")"
previous=""
for _ in $(seq 50); do
  import -window "$window" "$work/shot.png"
  sum=$(md5sum <"$work/shot.png")
  [[ $sum == "$previous" ]] && break
  previous=$sum
done
cp "$work/shot.png" "$out"
echo "$out: $(identify -format '%wx%h' "$out")"
