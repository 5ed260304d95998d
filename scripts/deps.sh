#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing need.
# Idempotent: installs only what is missing, and runs apt-get update once.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libx11-dev libxtst-dev libxrandr-dev libxres-dev
  libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev
  sway qt6-wayland dbus xkb-data mutter pipewire
  plasma-wayland-protocols kwin-wayland libcap2-bin
  xdg-desktop-portal xdg-desktop-portal-kde qtwayland5
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-utils x11-xserver-utils xdotool
  fonts-liberation2 imagemagick desktop-file-utils
  help2man librsvg2-bin bash-completion file
  clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
