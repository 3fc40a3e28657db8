#!/bin/sh
# The whole test suite: every test under AddressSanitizer and
# UndefinedBehaviorSanitizer, then a check that an install of that build is
# complete and stands on its own (scripts/check_install.sh), then the
# threaded tests under ThreadSanitizer, then every fuzz target of the asan
# build for a short while (FUZZ_SECONDS each, two at a time; longer runs:
# docs/fuzzing.md).
set -eu
cd "$(dirname "$0")/.."
# One test process per processor this process may use: each test runs in a
# process of its own with its own temporary files, hives and ports. The
# build follows the machine without help (Ninja's default).
CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
export CTEST_PARALLEL_LEVEL
./scripts/setup.sh
cmake --preset asan
cmake --build --preset asan
ctest --preset asan
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
  ./scripts/check_install.sh build/asan examples/consumer
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan
./scripts/fuzz.sh "${FUZZ_SECONDS:-20}"
