#!/usr/bin/env bash
# Runs the suite in a fresh Debian system of another release, made with
# debootstrap from this machine's own package source: its apt sources and
# settings are copied with only the release changed. The checkout's committed
# state is cloned into it and scripts/test.sh runs there, as root, like CI.
#
#   sudo bash scripts/test-on.sh trixie              # Debian 13
#   sudo bash scripts/test-on.sh forky -- bash scripts/run.sh --version
#
# The release's base system with every package of scripts/deps.sh is kept
# under $TUMBLEWICK_TEST_ON_CACHE (default /var/cache/tumblewick-test-on) and
# made again when deps.sh or the apt settings change; each run works on a
# copy-on-write layer over it (a plain copy where overlayfs is not at hand),
# so the kept system stays pristine. --fresh makes it again, --no-cache makes
# one for this run alone and keeps nothing (CI).
# TUMBLEWICK_TEST_ON_CORES bounds the cores the build and the tests use.
set -euo pipefail
shopt -s extglob
cd "$(dirname "$0")/.."
checkout=$PWD

usage() {
  echo "usage: test-on.sh [--fresh|--no-cache] bookworm|trixie|forky|sid [-- COMMAND...]" >&2
  exit 2
}
fresh=0
keep=1
while [[ ${1:-} == --* ]]; do
  case $1 in
    --fresh) fresh=1 ;;
    --no-cache) keep=0 ;;
    *) usage ;;
  esac
  shift
done
suite=${1:-}
[[ $suite =~ ^(bookworm|trixie|forky|sid)$ ]] || usage
shift
command=(bash scripts/test.sh)
if [[ ${1:-} == -- ]]; then
  shift
  (($#)) && command=("$@")
fi
(($(id -u) == 0)) || { echo "test-on.sh: debootstrap and chroot need root" >&2; exit 1; }
command -v debootstrap >/dev/null || {
  echo "test-on.sh: debootstrap is missing (apt-get install debootstrap)" >&2
  exit 1
}

# This machine's apt sources with its release swapped for the one asked for.
# sid has no -updates or -security suites, so those are left out for it.
here=$(. /etc/os-release && echo "$VERSION_CODENAME")
sources=$(mktemp -d)
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
  [[ -f $f ]] || continue
  grep -qw -- "$here" "$f" || continue
  out=$sources/${f#/etc/apt/}
  mkdir -p "$(dirname "$out")"
  sed -E "s/\\b$here\\b/$suite/g" "$f" >"$out"
  if [[ $suite == sid ]]; then
    sed -i -E 's/ sid-(updates|security)\b//g; /^deb .* sid-(updates|security) /d' "$out"
    # A deb822 stanza left with no suite of its own (the security one) goes.
    awk -v RS= -v ORS='\n\n' '/Suites: *sid([ \n]|$)/ || !/Suites:/' "$out" >"$out.tmp" && mv "$out.tmp" "$out"
  fi
done
mirror=$(awk '/^URIs:/ { print $2; exit } /^deb / { print $2; exit }' $(find "$sources" -type f | sort))
[[ -n $mirror ]] || { echo "test-on.sh: no Debian source found under /etc/apt" >&2; exit 1; }

cache=${TUMBLEWICK_TEST_ON_CACHE:-/var/cache/tumblewick-test-on}
base=$cache/$suite
# What the kept system was made from: a change to any of it makes it anew.
stamp=$({
  echo "$suite"
  git show HEAD:scripts/deps.sh
  find "$sources" -type f -exec cat {} +
  cat /etc/apt/apt.conf.d/* 2>/dev/null
} | sha256sum | cut -d' ' -f1)

work=$(mktemp -d /var/tmp/tumblewick-test-on.XXXXXX)
root=$work/root
mounted=()
cleanup() {
  local status=$?
  # Whatever the suite left running in the system would keep its mounts busy.
  local p
  for p in /proc/[0-9]*; do
    [[ $(readlink "$p/root" 2>/dev/null) == @("$root"|"$base.new")* ]] && kill -KILL "${p#/proc/}" 2>/dev/null
  done
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || status=1
  done
  rm -rf "$work" "$sources"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

mount_in() { # mount_in TARGET mount-arguments...
  mkdir -p "$1"
  mount "${@:2}" "$1"
  mounted+=("$1")
}
mount_system() { # the file systems a running Debian has
  mount_in "$1/proc" -t proc proc
  mount_in "$1/sys" -t sysfs sysfs
  mount_in "$1/dev" --bind /dev
  mount_in "$1/dev/pts" --bind /dev/pts
  mount_in "$1/dev/shm" -t tmpfs -o mode=1777 tmpfs
  mount_in "$1/tmp" -t tmpfs -o mode=1777 tmpfs
  mount_in "$1/run" -t tmpfs -o mode=755 tmpfs
}
unmount_system() {
  while ((${#mounted[@]})); do
    umount "${mounted[-1]}"
    unset 'mounted[-1]'
  done
}
in_system() { # in_system ROOT COMMAND...
  chroot "$1" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb DEBIAN_FRONTEND=noninteractive \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin ${CI:+CI=$CI} "${@:2}"
}

make_base() { # make_base DIR: the release with every package the suite needs
  local dir=$1 t=$SECONDS
  echo "test-on.sh: debootstrap $suite" >&2
  # An older debootstrap knows no newer release by name; sid's steps make them all.
  local steps=/usr/share/debootstrap/scripts/$suite
  [[ -e $steps ]] || steps=/usr/share/debootstrap/scripts/sid
  debootstrap --variant=minbase --include=ca-certificates,git,apt-utils \
    "$suite" "$dir" "$mirror" "$steps" >"$work/debootstrap.log" 2>&1 || {
    tail -n 30 "$work/debootstrap.log" >&2
    return 1
  }
  echo "test-on.sh: debootstrap took $((SECONDS - t)) s" >&2
  t=$SECONDS
  rm -f "$dir/etc/apt/sources.list" "$dir"/etc/apt/sources.list.d/*
  cp -a "$sources"/. "$dir/etc/apt/"
  cp -a /etc/apt/apt.conf.d/. "$dir/etc/apt/apt.conf.d/"
  cp -a /etc/apt/trusted.gpg.d/. "$dir/etc/apt/trusted.gpg.d/"
  # Start no services while packages install: nothing runs in the system.
  printf '#!/bin/sh\nexit 101\n' >"$dir/usr/sbin/policy-rc.d"
  chmod +x "$dir/usr/sbin/policy-rc.d"
  git show HEAD:scripts/deps.sh >"$dir/root/deps.sh"
  mount_system "$dir"
  in_system "$dir" apt-get update -qq
  in_system "$dir" bash /root/deps.sh >"$work/deps.log" 2>&1 || {
    tail -n 30 "$work/deps.log" >&2
    return 1
  }
  in_system "$dir" apt-get clean
  unmount_system
  rm -f "$dir/root/deps.sh"
  echo "$stamp" >"$dir/.tumblewick-stamp"
  echo "test-on.sh: packages took $((SECONDS - t)) s" >&2
}

if ((keep)); then
  if ((fresh)) || [[ $(cat "$base/.tumblewick-stamp" 2>/dev/null) != "$stamp" ]]; then
    rm -rf "$base.new"
    mkdir -p "$cache"
    make_base "$base.new"
    rm -rf "$base"
    mv "$base.new" "$base"
  fi
  mkdir -p "$work/upper" "$work/over" "$root"
  if ! mount -t overlay overlay -o "lowerdir=$base,upperdir=$work/upper,workdir=$work/over" "$root" 2>/dev/null; then
    cp -a "$base/." "$root/"
  else
    mounted+=("$root")
  fi
else
  make_base "$root"
fi

# The committed state, as a fresh clone would have it.
git clone -q --no-local "$checkout" "$root/src/tumblewick"
# The third-party test data that the suite finds beside the checkout, as CI has it.
if [[ -d $checkout/../shared/third_party ]]; then
  mkdir -p "$root/src/shared"
  cp -a "$checkout/../shared/third_party" "$root/src/shared/"
fi
mount_system "$root"
t=$SECONDS
cores=${TUMBLEWICK_TEST_ON_CORES:-$(nproc)}
echo "test-on.sh: running ${command[*]} on $suite ($cores cores)" >&2
status=0
# nproc in the system counts the cores it may use, and the scripts build and
# test with that many.
# In the background, so that a signal to this script ends the run at once
# (bash runs a trap only once the command in the foreground is over).
in_system "$root" taskset -c "0-$((cores - 1))" nice -n 10 \
  bash -c 'cd /src/tumblewick && "$@"' test-on "${command[@]}" &
wait $! || status=$?
echo "test-on.sh: ${command[*]} on $suite took $((SECONDS - t)) s (exit $status)" >&2
exit "$status"
