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

# The tree's style first: it takes a second and names the files to fix.
bash "$repo/scripts/check-format.sh"

bash "$repo/scripts/build.sh" "$repo/build"
(cd "$repo/build" && ctest --output-on-failure -j "$jobs")

TARNWING_TARGET=tests_all bash "$repo/scripts/build.sh" "$repo/build-asan" -DTARNWING_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
(cd "$repo/build-asan" && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j "$jobs" -LE e2e)

# Every libFuzzer target, when clang is there to build them: a bounded run each,
# seeded from fuzz/corpus/<name> and what earlier runs found.
if command -v clang++ >/dev/null 2>&1; then
  cmake -S "$repo" -B "$repo/build-fuzz" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DTARNWING_FUZZ=ON >/dev/null
  cmake --build "$repo/build-fuzz" -j "$jobs" --target fuzz_all
  for target in "$repo"/build-fuzz/fuzz/fuzz_*; do
    [ -x "$target" ] || continue
    name=${target##*/fuzz_}
    mkdir -p "$repo/build-fuzz/$name-corpus" "$repo/fuzz/corpus/$name"
    TARNWING_NO_DIALOGS=1 "$target" -max_total_time="${TARNWING_FUZZ_SECONDS:-20}" \
      -artifact_prefix="$repo/build-fuzz/$name-" "$repo/build-fuzz/$name-corpus" "$repo/fuzz/corpus/$name"
  done
fi
