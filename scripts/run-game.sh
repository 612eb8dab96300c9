#!/usr/bin/env bash
# Installs what is missing, builds, and starts the game on the sample data tree.
set -euo pipefail
source "$(dirname "$0")/env.sh"
bash "$repo/scripts/install-deps.sh"
# The game alone: the tests, benchmarks and tools are the test command's to build.
TARNWING_TARGET=tarnwing bash "$repo/scripts/build.sh" "$repo/build"
export VELMOR_DIR="$repo"
exec "$repo/build/tarnwing"
