#!/usr/bin/env bash
# Fails when a desktop is named in one of the given texts and not in all of
# them: the README's table of what works where, the AppStream entry and the
# package description must speak of the same desktops. Of a Markdown file only
# the table under "## What works where" counts.
#   bash scripts/check-desktops.sh README.md build/packaging/*.metainfo.xml description.txt
set -euo pipefail
(($# >= 2)) || { echo "usage: check-desktops.sh FILE FILE..." >&2; exit 2; }

desktops=(X11 Xwayland Wayland wlroots sway Hyprland river labwc Wayfire
  "KDE Plasma" KWin GNOME mutter Xfce MATE Cinnamon LXQt COSMIC Budgie Weston)

text_of() {
  if [[ $1 == *.md ]]; then
    awk '/^## /{inside = ($0 == "## What works where")} inside && /^\|/' "$1"
  else
    cat "$1"
  fi
}

failed=0
for file in "$@"; do
  [[ -r $file ]] || { echo "check-desktops: cannot read $file" >&2; exit 2; }
  [[ -n $(text_of "$file") ]] || { echo "check-desktops: $file names no desktop at all"; failed=1; }
done
for desktop in "${desktops[@]}"; do
  named=()
  missing=()
  for file in "$@"; do
    if text_of "$file" | grep -qw -- "$desktop"; then named+=("$file"); else missing+=("$file"); fi
  done
  if ((${#named[@]} && ${#missing[@]})); then
    echo "check-desktops: $desktop is named in ${named[*]} but not in ${missing[*]}"
    failed=1
  fi
done
exit "$failed"
