#!/usr/bin/env bash
# Fails unless every paragraph and list item of packaging/about.txt stands,
# word for word, in each given text: the AppStream entry (.xml), the package
# description (as `dpkg-deb -f PACKAGE Description` prints it, or the build's
# packaging/description.txt) and the manual page (.1 or .1.gz).
#   bash scripts/check-about.sh packaging/about.txt build/packaging/*.metainfo.xml \
#     build/packaging/description.txt build/packaging/tumblewick.1.gz
set -euo pipefail
(($# >= 2)) || { echo "usage: check-about.sh ABOUT.txt FILE..." >&2; exit 2; }
about=$1
shift

# One line of words separated by single spaces.
words() { tr -s ' \t\n' '   ' | sed -e 's/^ //' -e 's/ $//'; }

# The text a reader sees, without markup, list marks or line breaks.
text_of() {
  case $1 in
    *.xml) sed -e 's/<[^>]*>/ /g' -e 's/&lt;/</g' -e 's/&gt;/>/g' -e 's/&amp;/\&/g' "$1" ;;
    *.1.gz | *.1)
      { if [[ $1 == *.gz ]]; then gzip -dc "$1"; else cat "$1"; fi; } |
        grep -v '^\.' | sed -e 's/\\f[BIRP]//g' -e 's/\\(bu//g' -e 's/\\-/-/g' -e 's/\\\\/\\/g' ;;
    *) sed -e 's/^ \.$//' -e 's/^ *- //' "$1" ;;
  esac | words
}

# The blocks of about.txt: paragraphs, and each "- " line on its own.
mapfile -t blocks < <(awk '
  /^- / { if (p != "") print p; p = ""; print substr($0, 3); next }
  /^$/ { if (p != "") print p; p = ""; next }
  { p = (p == "" ? $0 : p " " $0) }
  END { if (p != "") print p }' "$about")
((${#blocks[@]})) || { echo "check-about: $about holds no text" >&2; exit 2; }

failed=0
for file in "$@"; do
  [[ -r $file ]] || { echo "check-about: cannot read $file" >&2; exit 2; }
  text=$(text_of "$file")
  for block in "${blocks[@]}"; do
    want=$(words <<<"$block")
    if [[ $text != *"$want"* ]]; then
      echo "check-about: $file lacks, as packaging/about.txt has it: $want"
      failed=1
    fi
  done
done
exit "$failed"
