#!/usr/bin/env bash
# Runs a command as root: directly when this already is root (a minimal
# system may have no sudo at all), otherwise through sudo. Where neither is
# possible it says so and what to do, instead of "sudo: command not found".
#
#   bash scripts/as-root.sh WHO COMMAND [ARGUMENT]...   # WHO names the caller in the message
set -euo pipefail
who=$1
shift
if [[ $(id -u) -eq 0 ]]; then
  exec "$@"
fi
if command -v sudo >/dev/null 2>&1; then
  exec sudo "$@"
fi
echo "$who: this needs root, and sudo is not installed: run it again as root (for example" \
  "after 'su -'), or install sudo as root ('apt-get install sudo') and add your user to the" \
  "sudo group" >&2
exit 1
