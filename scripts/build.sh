#!/usr/bin/env bash
# build.sh <build-dir> [extra cmake args...]: configures (once) and builds.
set -euo pipefail
source "$(dirname "$0")/env.sh"
dir=$1; shift
cmake -S "$repo" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
