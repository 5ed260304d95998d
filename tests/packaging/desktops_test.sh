#!/usr/bin/env bash
# scripts/check-desktops.sh on the project's own texts, and on copies with
# one desktop dropped or added, which it must refuse.
#   bash desktops_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
check=$source_dir/scripts/check-desktops.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() { # expect STATUS DESCRIPTION FILE...
  local want=$1 what=$2
  shift 2
  local out status
  out=$(bash "$check" "$@" 2>&1)
  status=$?
  if [[ $status -ne $want ]]; then
    echo "FAIL: $what: exit $status, expected $want; it said: $out"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

readme=$source_dir/README.md
desktops=$source_dir/packaging/desktops.txt
expect 0 "the README's table and packaging/desktops.txt agree" "$readme" "$desktops"

# Each case: the file changed, the sed expression that changes it, and what it shows.
cases=(
  "desktops|s/GNOME/a desktop/g|a desktop left out of the package texts"
  "readme|s/KDE Plasma (KWin)/KDE/|a desktop left out of the README's table"
  "desktops|\$a Also Hyprland.|a desktop the README's table does not name"
)
for c in "${cases[@]}"; do
  IFS='|' read -r which expression what <<<"$c"
  cp "$readme" "$work/README.md"
  cp "$desktops" "$work/desktops.txt"
  [[ $which == readme ]] && target=$work/README.md || target=$work/desktops.txt
  sed -i "$expression" "$target"
  cmp -s "$target" "$([[ $which == readme ]] && echo "$readme" || echo "$desktops")" &&
    { echo "FAIL: $what: the sed expression changed nothing"; failures=$((failures + 1)); continue; }
  expect 1 "$what" "$work/README.md" "$work/desktops.txt"
done

# Only the README's table counts: a desktop named in its prose alone is not named.
cp "$readme" "$work/README.md"
printf '\nMentioned in passing: Weston.\n' >>"$work/README.md"
expect 0 "a desktop named outside the README's table" "$work/README.md" "$desktops"

((failures == 0))
