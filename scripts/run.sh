#!/usr/bin/env bash
# Builds Tumblewick and starts it from the project folder, where its icon is
# and where it writes my_first_script.json.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
exec ./build/tumblewick "$@"
