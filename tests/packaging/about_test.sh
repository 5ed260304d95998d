#!/usr/bin/env bash
# scripts/check-about.sh on the texts this build made from packaging/about.txt
# (the AppStream entry, the package description, the manual page), and on
# copies with a word changed, which it must refuse.
#   bash about_test.sh SOURCE_DIR BUILD_DIR
set -uo pipefail
source_dir=$1
generated=$2/packaging
check=$source_dir/scripts/check-about.sh
about=$source_dir/packaging/about.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

expect() { # expect STATUS DESCRIPTION FILE...
  local want=$1 what=$2
  shift 2
  local out status
  out=$(bash "$check" "$about" "$@" 2>&1)
  status=$?
  if [[ $status -ne $want ]]; then
    echo "FAIL: $what: exit $status, expected $want; it said: $out"
    failures=$((failures + 1))
  else
    echo "ok: $what"
  fi
}

metainfo=$generated/io.github.tumblewick.Tumblewick.metainfo.xml
description=$generated/description.txt
man_page=$generated/tumblewick.1.gz
expect 0 "the AppStream entry, the package description and the manual page say what about.txt says" \
  "$metainfo" "$description" "$man_page"

# A word of a list item, and one of the opening paragraph, changed in each form.
sed 's/undo and redo/undo/' "$metainfo" >"$work/changed.metainfo.xml"
expect 1 "an AppStream entry with a list item changed" "$work/changed.metainfo.xml"
sed 's/macro recorder/macro player/' "$description" >"$work/changed-description.txt"
expect 1 "a package description with the opening changed" "$work/changed-description.txt"
gzip -dc "$man_page" | sed 's/click command/clicker/' | gzip -9n >"$work/changed.1.gz"
expect 1 "a manual page with a list item changed" "$work/changed.1.gz"

((failures == 0)) && echo "about_test: all passed"
exit $((failures > 0))
