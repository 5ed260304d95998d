#!/usr/bin/env bash
# Installs the packages that a purpose needs, on Debian 12 (bookworm), 13
# (trixie) and testing: where a release renamed a package, the name is picked
# from what apt would install there.
#   build  the compiler, CMake, the -dev packages, help2man, rsvg-convert and
#          Qt Linguist's lupdate and lrelease
#   run    the libraries the program loads, Qt's Wayland plugin and the
#          translations of Qt's standard dialogs
#   test   the compositors (GNOME Shell too), PipeWire, the portals, GoogleTest, Google
#          Benchmark, Xvfb, xdotool, a tray host, ImageMagick, clang and its
#          sanitizers, debootstrap (scripts/test-on.sh)
# With no purpose named, all three. Idempotent: installs only what is
# missing, and runs apt-get update only when something is. As root it
# installs directly, otherwise through sudo (scripts/as-root.sh).
#
#   bash scripts/deps.sh build run
#   bash scripts/deps.sh --list test     # print the packages, install nothing
set -euo pipefail

# The version apt would install of a package, empty where the release has none.
candidate() {
  apt-cache policy "$1" 2>/dev/null | awk '$1 == "Candidate:" && $2 != "(none)" { print $2 }'
}

# The sanitizers' runtime is packaged per clang version (libclang-rt-14-dev on
# Debian 12, -19 on 13): take the one of the clang that `clang` pulls in, and
# of the installed clang where the package lists are not read yet.
clang_runtime() {
  local major
  major=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
  if [[ -z $major ]] && command -v clang >/dev/null; then
    major=$(clang -dumpversion | cut -d. -f1)
  fi
  if [[ -z $major ]]; then
    # A fresh system may have no package lists yet.
    bash "$(dirname "$0")/as-root.sh" deps.sh apt-get update -qq >&2
    major=$(apt-cache depends clang 2>/dev/null | sed -n 's/^ *Depends: clang-\([0-9][0-9]*\)$/\1/p' | head -n1)
  fi
  if [[ -z $major ]]; then
    echo "deps.sh: cannot tell which clang this release installs; run apt-get update first" >&2
    exit 1
  fi
  echo "libclang-rt-$major-dev"
}

# The tray host of the tray tests: trayer where the release has it (it left
# Debian after 13), stalonetray elsewhere.
tray_host() {
  if [[ -n $(candidate trayer) ]] || dpkg-query -W trayer >/dev/null 2>&1; then
    echo trayer
  else
    echo stalonetray
  fi
}

build=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libx11-dev libxtst-dev libxrandr-dev
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev plasma-wayland-protocols
  help2man librsvg2-bin
  qt6-tools-dev qt6-l10n-tools
  libsecret-1-dev
)
run=(
  libqt6widgets6 libqt6dbus6 libx11-6 libxtst6 libxrandr2 libwayland-client0 libxkbcommon0
  qt6-wayland qt6-translations-l10n
  libsecret-1-0
)
# Read only when the tests' packages are asked for: the runtime and the tray
# host are looked up in the release's package lists.
test_packages() {
  test=(
    libxres-dev
    sway dbus xkb-data mutter gnome-shell pipewire kwin-wayland
    xdg-desktop-portal xdg-desktop-portal-kde qtwayland5
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth x11-utils x11-xserver-utils xdotool "$(tray_host)"
    fonts-liberation2 imagemagick desktop-file-utils bash-completion file debootstrap
    shared-mime-info libglib2.0-bin
    clang "$(clang_runtime)"
  )
}

list_only=0
if [[ ${1:-} == --list ]]; then
  list_only=1
  shift
fi
(($#)) || set -- build run test
packages=()
for purpose in "$@"; do
  case $purpose in
    build) packages+=("${build[@]}") ;;
    run) packages+=("${run[@]}") ;;
    test)
      test_packages
      packages+=("${test[@]}")
      ;;
    *)
      echo "deps.sh: no purpose '$purpose'; the purposes are build, run and test" >&2
      exit 2
      ;;
  esac
done
if ((list_only)); then
  printf '%s\n' "${packages[@]}"
  exit 0
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  # As root directly, otherwise through sudo; the variable goes through env,
  # since sudo drops the caller's environment.
  as_root=(bash "$(dirname "$0")/as-root.sh" deps.sh)
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
