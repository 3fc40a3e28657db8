#!/bin/sh
# The whole test suite: every test under AddressSanitizer and
# UndefinedBehaviorSanitizer, then the threaded tests under ThreadSanitizer.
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
cmake --preset tsan
cmake --build --preset tsan
ctest --preset tsan
