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

# Each phase's wall time, printed as it ends and again together at the end, so
# a slow phase shows in every log.
phase_times=()
phase() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  phase_times+=("$(printf '%-16s %5d s' "$name" $((SECONDS - start)))")
  echo "== phase $name: $((SECONDS - start)) s"
}
trap 'if [ ${#phase_times[@]} -gt 0 ]; then echo "== phase times"; printf "   %s\n" "${phase_times[@]}"; fi' EXIT

# The tree's style first: it takes a second and names the files to fix.
phase format bash "$repo/scripts/check-format.sh"

phase build bash "$repo/scripts/build.sh" "$repo/build"
phase tests bash -c "cd '$repo/build' && ctest --output-on-failure -j $jobs"

# The unit tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# With clang, one build serves them and the libFuzzer targets (coverage
# instrumentation costs the tests little, and clang compiles this build in
# under half g++'s time); without it, g++ builds the tests alone.
if command -v clang++ >/dev/null 2>&1; then
  sanitize_dir=$repo/build-asan
  phase sanitizer-build env TARNWING_TARGET=tests_and_fuzzers bash "$repo/scripts/build.sh" "$sanitize_dir" \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARNWING_SANITIZE=ON -DTARNWING_FUZZ=ON \
    -DCMAKE_BUILD_TYPE=Debug
else
  sanitize_dir=$repo/build-asan-gcc
  phase sanitizer-build env TARNWING_TARGET=tests_all bash "$repo/scripts/build.sh" "$sanitize_dir" \
    -DTARNWING_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
fi
phase sanitizer-tests bash -c "cd '$sanitize_dir' && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -j $jobs -LE e2e"

# Every libFuzzer target, when clang built them: a bounded run each, seeded
# from fuzz/corpus/<name> and what earlier runs found.
if [ -d "$sanitize_dir/fuzz" ]; then
  fuzz_dir=$sanitize_dir/fuzz
  # One fuzzer per core at a time; any that fails fails the run, after the
  # others have had their turn.
  run_fuzzer() {
    local target=$1 name=${1##*/fuzz_}
    mkdir -p "$fuzz_dir/$name-corpus" "$repo/fuzz/corpus/$name"
    # The tests' leak suppressions: the fuzzers over the whole game start SDL,
    # whose session-bus client keeps a buffer for the life of the process.
    TARNWING_NO_DIALOGS=1 LSAN_OPTIONS="suppressions=$repo/tests/lsan.supp" \
      "$target" -max_total_time="${TARNWING_FUZZ_SECONDS:-20}" \
      -artifact_prefix="$fuzz_dir/$name-" "$fuzz_dir/$name-corpus" "$repo/fuzz/corpus/$name" \
      >"$fuzz_dir/$name.log" 2>&1 || { tail -n 60 "$fuzz_dir/$name.log"; echo "fuzzer $name failed"; return 1; }
    # libFuzzer's own last word; the leak checker's summary may follow it.
    echo "fuzzer $name: $(grep -a '^Done' "$fuzz_dir/$name.log" | tail -n 1)"
  }
  fuzzers() {
    local target
    rm -f "$fuzz_dir"/*.failed
    # The fuzzers that play the whole game first: fuzz_save's first pass over
    # its seeds alone takes minutes, and the short ones fill the other cores
    # meanwhile instead of waiting behind it at the end.
    local -A started=()
    for target in "$fuzz_dir"/fuzz_save "$fuzz_dir"/fuzz_data "$fuzz_dir"/fuzz_build "$fuzz_dir"/fuzz_*; do
      [ -x "$target" ] && [ -z "${started[$target]:-}" ] || continue
      started[$target]=1
      while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do sleep 1; done
      (run_fuzzer "$target" || touch "$fuzz_dir/${target##*/fuzz_}.failed") &
    done
    wait
    ! ls "$fuzz_dir"/*.failed >/dev/null 2>&1
  }
  phase fuzzers fuzzers
fi
