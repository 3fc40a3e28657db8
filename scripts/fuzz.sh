#!/bin/sh
# Runs the libFuzzer targets of the asan build (fuzz/, docs/fuzzing.md),
# each for SECONDS (default 60) on a copy of its corpus fuzz/corpus/TARGET,
# two at a time. Exits non-zero when a target found something; the inputs
# that crashed, leaked or timed out are kept in the findings folder
# (FUZZ_FINDINGS, default build/fuzz-findings), one folder per target, with
# the target's log beside them.
#
#   scripts/fuzz.sh [SECONDS] [TARGET...]
#
# FUZZ_BUILD names another build folder (default build/asan); FUZZ_JOBS the
# number of targets run at once (default 2); FUZZ_ARGS adds libFuzzer
# options. The repository's corpora are never written: new inputs a run
# finds go to a temporary folder that is removed afterwards.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)

seconds=60
case "${1:-}" in
  '' | *[!0-9]*) ;;
  *) seconds=$1; shift ;;
esac
build=${FUZZ_BUILD:-build/asan}
case "$build" in /*) ;; *) build="$top/$build" ;; esac
findings=${FUZZ_FINDINGS:-build/fuzz-findings}
case "$findings" in /*) ;; *) findings="$top/$findings" ;; esac
jobs=${FUZZ_JOBS:-2}

if [ $# -eq 0 ]; then
  # shellcheck disable=SC2046
  set -- $(ls "$top/fuzz/corpus")
fi
for target in "$@"; do
  if [ ! -x "$build/fuzz/$target" ]; then
    echo "fuzz: $build/fuzz/$target is not built (cmake --build --preset asan --target fuzzers)" >&2
    exit 2
  fi
  if [ ! -d "$top/fuzz/corpus/$target" ]; then
    echo "fuzz: no corpus fuzz/corpus/$target" >&2
    exit 2
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/corekit-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$findings"

# One target: its corpus copied, the run, its status in $work/TARGET.status.
run_one() {
  target=$1
  corpus="$work/$target.corpus"
  out="$findings/$target"
  mkdir -p "$corpus" "$out"
  cp "$top/fuzz/corpus/$target/"* "$corpus/"
  status=0
  # shellcheck disable=SC2086
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=1:max_allocation_size_mb=2048" \
  UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=3072 \
      -print_final_stats=1 -artifact_prefix="$out/" ${FUZZ_ARGS:-} "$corpus" \
      >"$out/log.txt" 2>&1 || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/log.txt" | tail -n 1)
  echo "$status" >"$work/$target.status"
  if [ "$status" -eq 0 ]; then
    echo "fuzz: $target: no finding in ${seconds}s (${runs:-?} inputs)"
  else
    echo "fuzz: $target: FINDING (exit status $status), see $out/log.txt"
  fi
}

targets="$*"
echo "fuzz: $# targets, ${seconds}s each, $jobs at a time; findings go to $findings"
pids=""
for target in "$@"; do
  run_one "$target" &
  pids="${pids:+$pids }$!"
  # shellcheck disable=SC2086
  set -- $pids
  if [ $# -ge "$jobs" ]; then
    # Waits for the oldest; the others keep running meanwhile.
    wait "$1" || true
    shift
    pids="$*"
  fi
done
wait

failed=""
for target in $targets; do
  if [ "$(cat "$work/$target.status")" != 0 ]; then
    failed="$failed $target"
    echo "---- $target (last lines of $findings/$target/log.txt)"
    grep -v '^#[0-9]' "$findings/$target/log.txt" | tail -n 40
    for artifact in "$findings/$target"/*-*; do
      [ -e "$artifact" ] && echo "fuzz: kept $artifact"
    done
  fi
done
if [ -n "$failed" ]; then
  echo "fuzz: findings in:$failed (reproduce: $build/fuzz/TARGET FILE)" >&2
  exit 1
fi
echo "fuzz: no findings"
