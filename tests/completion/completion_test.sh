#!/usr/bin/env bash
# The bash completion of tumblewick, driven as bash drives it: the words of the
# line and the word under the cursor are set, the completion function runs, and
# its replies are compared with the expected ones.
#   completion_test.sh COMPLETION_FILE
set -uo pipefail
source /usr/share/bash-completion/bash_completion
source "$1"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
touch daily.json notes.txt
mkdir saved

failures=0
# expect "REPLIES" WORD...: completing the last word of the line of WORDs gives
# exactly REPLIES (sorted, separated by blanks; "" for none).
expect() {
  local expected=$1
  shift
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMP_LINE="$*"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _tumblewick tumblewick "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"
  local actual
  actual=$( ((${#COMPREPLY[@]})) && printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd ' ')
  if [[ $actual != "$expected" ]]; then
    echo "FAIL: '$*' completes to '$actual', expected '$expected'"
    ((failures++))
  fi
}

options="--help --pause --random-breaks --random-delay --random-deviation --repeat --speed --stop-key --stop-on-mouse-move"
expect "--help --version check click daily.json play preview record saved" tumblewick ""
expect "play preview" tumblewick p
expect "check click" tumblewick c
# A script file alone opens the window with it loaded.
expect "daily.json" tumblewick d
expect "--help --version" tumblewick --
expect "" tumblewick --version ""
# Script files: JSON files and folders, nothing else.
expect "daily.json saved" tumblewick play ""
expect "daily.json" tumblewick play d
expect "daily.json saved" tumblewick record ""
expect "--help --keys --stop-key" tumblewick record daily.json ""
expect "daily.json saved" tumblewick check ""
expect "daily.json" tumblewick preview d
expect "--help" tumblewick preview daily.json ""
expect "" tumblewick bogus ""
# The options of play; the value of --repeat is a number, not a file.
expect "$options" tumblewick play -
expect "" tumblewick play --repeat ""
expect "daily.json saved" tumblewick play --repeat 3 ""
# The value of --stop-key is a key, for play and record alike.
expect "" tumblewick play --stop-key ""
expect "daily.json saved" tumblewick play --stop-key F10 ""
expect "" tumblewick record --stop-key ""
expect "daily.json saved" tumblewick record --stop-key F10 ""
expect "--help --keys" tumblewick record --stop-key=F10 daily.json -
# --keys takes no value: a file follows it.
expect "daily.json saved" tumblewick record --keys ""
expect "--help --stop-key" tumblewick record --keys daily.json -
expect "$options" tumblewick play daily.json ""
# An option already given is not offered again, in either --repeat form.
expect "--random-breaks --random-deviation --repeat" tumblewick play --random-delay daily.json --r
expect "--help --pause --random-breaks --random-delay --random-deviation --speed --stop-key --stop-on-mouse-move" \
  tumblewick play --repeat=3 daily.json --
expect "--help --pause --random-breaks --random-delay --random-deviation --speed --stop-key" \
  tumblewick play --repeat 3 --stop-on-mouse-move daily.json -
expect "--help --pause --random-breaks --random-delay --random-deviation --repeat --speed --stop-on-mouse-move" \
  tumblewick play --stop-key Ctrl+Alt+S daily.json -
expect "" tumblewick play --pause ""
# The value of --speed is a number, not a file; once given, it is not offered again.
expect "" tumblewick play --speed ""
expect "daily.json saved" tumblewick play --speed 2 ""
expect "--help --pause --random-breaks --random-delay --random-deviation --repeat --stop-key --stop-on-mouse-move" \
  tumblewick play --speed 0.5 daily.json -
# click takes no file: only its options, and a button's three names.
clicks="--at --button --count --delay-start --double --help --hold --interval --stop-key"
expect "$clicks" tumblewick click ""
expect "left middle right" tumblewick click --button ""
expect "right" tumblewick click --button r
expect "" tumblewick click --interval ""
expect "--at --button --count --delay-start --help --hold --stop-key" \
  tumblewick click --interval 5 --double ""
# Every command has --help.
expect "--help --keys --stop-key" tumblewick record -
expect "--help" tumblewick preview --

if ((failures)); then
  echo "$failures completion case(s) failed"
  exit 1
fi
