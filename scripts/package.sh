#!/usr/bin/env bash
# Builds the Debian package: a Release build of its own in build-package/
# (optimised, with Debian's hardening flags, stripped by CPack), then CPack.
# It installs only what building needs (scripts/deps.sh build); apt installs
# what the package needs to run along with it. The version comes from
# project() in CMakeLists.txt. Extra arguments go to the configure step,
# e.g. -DTUMBLEWICK_MAINTAINER="Name <address>". The last line printed is the
# path of the .deb.
#
#   bash scripts/package.sh             # build the .deb
#   bash scripts/package.sh --install   # build it, then install it (as root, or through sudo)
set -euo pipefail
cd "$(dirname "$0")/.."
install=0
if [[ ${1:-} == --install ]]; then
  install=1
  shift
fi
bash scripts/deps.sh build

build=build-package
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
# Debian's build flags as a package build uses them, less -g: the program is
# stripped, so debug information would only cost build time.
flags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
flags=$(sed -E 's/(^| )-g( |$)/ /g' <<<"$flags")
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
  -DTUMBLEWICK_TESTS=OFF -DTUMBLEWICK_BENCH=OFF -DTUMBLEWICK_SANITIZE= \
  -DCMAKE_CXX_FLAGS="$flags" -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
  "${launcher[@]}" "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(find "$PWD/$build" -maxdepth 1 -name '*.deb' -print -quit)
[[ -n $deb ]] || { echo "package.sh: CPack made no .deb" >&2; exit 1; }
if ((install)); then
  # apt rather than dpkg: it installs the libraries the package depends on.
  bash scripts/as-root.sh package.sh env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -qq "$deb" >&2
fi
echo "$deb"
