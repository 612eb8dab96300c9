#!/usr/bin/env bash
# build.sh <build-dir> [extra cmake args...]: configures (once) and builds
# everything, or only the target named by TARNWING_TARGET.
set -euo pipefail
source "$(dirname "$0")/env.sh"
dir=$1; shift
cmake -S "$repo" -B "$dir" -G Ninja "$@" >/dev/null
cmake --build "$dir" -j "$jobs" ${TARNWING_TARGET:+--target "$TARNWING_TARGET"}
