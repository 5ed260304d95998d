#!/usr/bin/env bash
# The script files' MIME type as the desktop finds it: the package's
# shared-mime-info file, compiled by update-mime-database into a scratch
# data folder, then asked through GIO, as a file manager would.
#   bash mime_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/mime/packages"
cp "$source_dir/packaging/io.github.tumblewick.Tumblewick.mime.xml" "$work/mime/packages/"
update-mime-database "$work/mime" >/dev/null 2>&1 || { echo "FAIL: update-mime-database refused the file"; exit 1; }

script=application/x-tumblewick-script+json
# name | content | the type the desktop must see
cases=(
  "clicks.tumblewick.json|[]|$script"
  "saved-by-the-program|[\n  {\n    \"x\": 700,\n    \"y\": 100\n  }\n]\n|$script"
  "written-compactly|[{\"x\": 7, \"y\": 8}]|$script"
  "other.json|{\"x\": 7}|application/json"
  "numbers|[1, 2, 3]|text/plain"
)
failures=0
for row in "${cases[@]}"; do
  IFS='|' read -r name content want <<<"$row"
  printf "$content" >"$work/$name"
  got=$(XDG_DATA_HOME="$work" XDG_DATA_DIRS="$work:/usr/share" \
    gio info -a standard::content-type "$work/$name" 2>/dev/null | sed -n 's/^ *standard::content-type: //p')
  if [[ $got == "$want" ]]; then
    echo "ok: $name is $got"
  else
    echo "FAIL: $name is '$got', expected $want"
    failures=$((failures + 1))
  fi
done
exit $((failures > 0))
