#!/usr/bin/env bash
# scripts/deps.sh where packages are missing: as root it runs apt-get itself,
# as a user it goes through sudo, and a user without sudo is told what to do
# instead of "sudo: command not found". apt-get, sudo and dpkg-query are
# stand-ins on PATH that say what they were asked, so nothing is installed.
# Run as root, the user cases run as nobody, from a copy of the scripts in a
# scratch folder that nobody can read.
#   bash as_root_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
failures=0

mkdir -p "$work/scripts" "$work/bin" "$work/bin-sudo"
cp "$source_dir/scripts/deps.sh" "$source_dir/scripts/as-root.sh" "$work/scripts/"
for tool in bash dirname id grep env; do
  ln -s "$(command -v "$tool")" "$work/bin/$tool"
done
# Every package is missing.
printf '#!/bin/sh\necho "deinstall ok config-files"\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\necho "apt-get $*"\n' >"$work/bin/apt-get"
printf '#!/bin/sh\necho "sudo $*"\n' >"$work/bin-sudo/sudo"
chmod 755 "$work/bin/dpkg-query" "$work/bin/apt-get" "$work/bin-sudo/sudo"

as_user=()
[[ $(id -u) -eq 0 ]] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups --)

# Each case: who runs it, the PATH, the exit status, and a line the output must hold.
cases=(
  "root|$work/bin|0|apt-get install -y -qq --no-install-recommends"
  "user|$work/bin-sudo:$work/bin|0|sudo env DEBIAN_FRONTEND=noninteractive apt-get install"
  "user|$work/bin|1|deps.sh: this needs root, and sudo is not installed: run it again as root"
)
for c in "${cases[@]}"; do
  IFS='|' read -r who path want line <<<"$c"
  runner=()
  if [[ $who == root ]]; then
    if [[ $(id -u) -ne 0 ]]; then
      echo "skipped: the root case needs root"
      continue
    fi
  else
    runner=("${as_user[@]}")
  fi
  out=$(cd "$work" && "${runner[@]}" env -i PATH="$path" HOME="$work" \
    "$(command -v bash)" scripts/deps.sh build 2>&1)
  status=$?
  if [[ $status -ne $want || $out != *"$line"* ]]; then
    echo "FAIL: as $who with PATH=$path: exit $status, expected $want and '$line'; it said: $out"
    failures=$((failures + 1))
  elif [[ $who == root && $out == *sudo* ]]; then
    echo "FAIL: as root it went through sudo: $out"
    failures=$((failures + 1))
  else
    echo "ok: as $who with PATH=$path"
  fi
done
exit $((failures > 0))
