#!/usr/bin/env bash
# Builds the Debian package with scripts/package.sh and checks it as a user
# and Debian's tools would: lintian (any E: or W: line fails), the desktop
# entry, the AppStream entry, the manual page rendered with warnings on, the
# files the package must hold, and the program run from the unpacked package.
set -euo pipefail
cd "$(dirname "$0")/.."

# The checking tools (the build's own needs are in scripts/deps.sh).
tools=(lintian appstream desktop-file-utils man-db file binutils)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  as_root=(bash scripts/as-root.sh package-check.sh)
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

start=$SECONDS
deb=$(bash scripts/package.sh | tail -n 1)
echo "== package built in $((SECONDS - start)) s: $deb ($(stat -c %s "$deb") bytes)"

failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

echo "== lintian"
lintian_out=$(lintian --tag-display-limit 0 "$deb" 2>&1) || true
[[ -n $lintian_out ]] && echo "$lintian_out"
grep -qE '^[EW]: ' <<<"$lintian_out" && fail "lintian reports errors or warnings"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
app_id=io.github.tumblewick.Tumblewick

echo "== contents"
for f in usr/bin/tumblewick usr/share/tumblewick/tumblewick.ico usr/share/man/man1/tumblewick.1.gz \
  "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
  "usr/share/icons/hicolor/scalable/apps/$app_id.svg" usr/share/bash-completion/completions/tumblewick \
  usr/share/doc/tumblewick/copyright usr/share/doc/tumblewick/changelog.gz \
  "usr/share/mime/packages/$app_id.xml"; do
  [[ -f $root/$f ]] || fail "the package lacks /$f"
done
# GNOME Shell loads an extension only from a folder named as its uuid.
shell_extension=usr/share/gnome-shell/extensions/tumblewick@tumblewick.github.io
for f in metadata.json extension.js service.js; do
  [[ -f $root/$shell_extension/$f ]] || fail "the package lacks /$shell_extension/$f"
done
grep -q '"uuid": "tumblewick@tumblewick.github.io"' "$root/$shell_extension/metadata.json" ||
  fail "the GNOME Shell extension's metadata names another uuid than its folder"
grep -q '"tumblewick-programs": \["/usr/bin/tumblewick"\]' "$root/$shell_extension/metadata.json" ||
  fail "the GNOME Shell extension's metadata does not name /usr/bin/tumblewick as the program it serves"
# The form that this release's GNOME loads.
if shell_major=$(gnome-shell --version 2>/dev/null | grep -o '[0-9]\+' | head -n 1) && [[ -n $shell_major ]]; then
  grep -q "\"shell-version\": \[.*\"$shell_major\"" "$root/$shell_extension/metadata.json" ||
    fail "the package's GNOME Shell extension is not the form that GNOME Shell $shell_major loads"
fi
for size in 16 22 24 32 48 64 128 256; do
  icon="usr/share/icons/hicolor/${size}x${size}/apps/$app_id.png"
  [[ -f $root/$icon ]] || fail "the package lacks /$icon"
done
program="$root/usr/bin/tumblewick"
program_size=$(stat -c %s "$program")
echo "program: $program_size bytes"
((program_size < 4 * 1024 * 1024)) || fail "the program is $program_size bytes, 4 MiB or more"
readelf -S "$program" | grep -q '\.symtab' && fail "the program is not stripped"

echo "== what the package says"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# The window opens as a native Wayland client in a Wayland session.
wayland_dependency='(^|[ ,])qt6-wayland([ ,(]|$)'
[[ $depends =~ $wayland_dependency ]] || fail "Depends lacks qt6-wayland"
dpkg-deb -f "$deb" Description >"$root/description.txt"
bash scripts/check-desktops.sh README.md "$root/usr/share/metainfo/$app_id.metainfo.xml" \
  "$root/description.txt" || fail "the README, the AppStream entry and the description disagree"
bash scripts/check-about.sh packaging/about.txt "$root/usr/share/metainfo/$app_id.metainfo.xml" \
  "$root/description.txt" "$root/usr/share/man/man1/tumblewick.1.gz" ||
  fail "the AppStream entry, the description or the manual page lacks what packaging/about.txt says"

echo "== desktop-file-validate"
desktop-file-validate "$root/usr/share/applications/$app_id.desktop" || fail "desktop-file-validate"
echo "== appstreamcli validate"
appstreamcli validate --no-net "$root/usr/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"

echo "== manual page"
man_warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/tumblewick.1.gz" 2>&1 >/dev/null)
[[ -z $man_warnings ]] || fail "man warns: $man_warnings"
man_text=$(MANWIDTH=80 man -l "$root/usr/share/man/man1/tumblewick.1.gz" 2>/dev/null)
for section in SYNOPSIS OPTIONS EXAMPLES ENVIRONMENT FILES "EXIT STATUS"; do
  grep -q "^$section\$" <<<"$man_text" || fail "the manual page has no $section"
done
grep -q -- "--stop-key" <<<"$man_text" || fail "the manual page's OPTIONS lack --stop-key"
grep -qw gnome <<<"$man_text" || fail "the manual page's ENVIRONMENT lacks gnome"

echo "== the unpacked program"
version=$(dpkg-deb -f "$deb" Version)
export QT_QPA_PLATFORM=offscreen
version_out=$("$program" --version) || fail "--version exits non-zero"
[[ $version_out == *"$version"* ]] || fail "--version says '$version_out', the package is $version"
help_out=$("$program" --help) || fail "--help exits non-zero"
[[ $help_out == *play* && $help_out == *record* ]] || fail "--help does not name play and record: $help_out"
echo "$version_out"

if ((failed)); then
  echo "package-check: FAILED"
  exit 1
fi
echo "package-check: all checks passed in $((SECONDS - start)) s"
