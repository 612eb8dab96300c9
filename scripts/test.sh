#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, then
# the unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# Without a display the whole run goes under xvfb-run.
set -euo pipefail
source "$(dirname "$0")/env.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${TARNWING_IN_XVFB:-}" ]; then
  bash "$repo/scripts/install-deps.sh"
  export TARNWING_IN_XVFB=1
  exec xvfb-run -a -s "-screen 0 1920x1080x24" bash "$0" "$@"
fi
[ -n "${TARNWING_IN_XVFB:-}" ] || bash "$repo/scripts/install-deps.sh"

bash "$repo/scripts/build.sh" "$repo/build"
(cd "$repo/build" && ctest --output-on-failure -j "$jobs")

bash "$repo/scripts/build.sh" "$repo/build-asan" -DTARNWING_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd "$repo/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs" -LE e2e)
