#!/usr/bin/env bash
# The translations of the window's texts, translations/tumblewick_LANG.ts.
#
#   bash scripts/translations.sh          # bring every .ts file up to date with the sources
#   bash scripts/translations.sh --check  # change nothing; fail where a text has no
#                                         # translation, or a translation no text
#
# Texts are found where the sources call tr(), translate(), translated() (the
# logic room's helper, src/steps/texts.h) or QT_TRANSLATE_NOOP. A new
# language is a new file: `touch translations/tumblewick_it.ts`, then run this.
# LUPDATE names Qt 6's lupdate when it is not where Debian puts it.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
lupdate=${LUPDATE:-/usr/lib/qt6/bin/lupdate}
if [[ ! -x $lupdate ]]; then
  echo "translations.sh: Qt 6's lupdate is missing: apt-get install qt6-l10n-tools" >&2
  exit 2
fi

check=0
[[ ${1:-} == --check ]] && check=1

mapfile -t sources < <(cd "$root" && find src/steps src/capture src/playback src/app \
  -name '*.cpp' -o -name '*.h' | sort)
options=(-I src -tr-function-alias translate+=translated -locations none -silent)

if ((!check)); then
  cd "$root"
  for ts in translations/*.ts; do
    "$lupdate" "${options[@]}" -no-obsolete "${sources[@]}" -ts "$ts"
  done
  exit 0
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
cd "$root"
for ts in translations/*.ts; do
  copy=$scratch/$(basename "$ts")
  cp "$ts" "$copy"
  "$lupdate" "${options[@]}" "${sources[@]}" -ts "$copy"
  # A message that lupdate left unfinished has no translation yet; a vanished
  # or obsolete one has lost its source text.
  missing=$(grep -B1 -E '<translation type="(unfinished|vanished|obsolete)"' "$copy" |
    sed -n 's|.*<source>\(.*\)</source>.*|\1|p' || true)
  if [[ -n $missing ]]; then
    echo "$ts is not up to date with the sources (run bash scripts/translations.sh):" >&2
    echo "$missing" | sed 's/^/  /' >&2
    failed=1
  fi
done
exit $failed
