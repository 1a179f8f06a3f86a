#!/usr/bin/env bash
# Builds Fennaro with AddressSanitizer and UndefinedBehaviorSanitizer
# (-DFENNARO_SANITIZE=ON, in build-sanitize/) and runs every test under them.
# Reports from the browser engine's own libraries are suppressed
# (scripts/sanitize/*.supp); anything of ours fails the test that shows it.
# Extra arguments go to ctest, e.g. scripts/test-sanitize.sh -L platform
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1
BUILD_DIR=${FENNARO_SANITIZE_BUILD_DIR:-build-sanitize}
JOBS=${FENNARO_JOBS:-$(nproc)}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNARO_SANITIZE=ON
fi
cmake --build "$BUILD_DIR" -j"$JOBS"

supp="$PWD/scripts/sanitize"
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:detect_odr_violation=0:suppressions=$supp/asan.supp"
export LSAN_OPTIONS="suppressions=$supp/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$supp/ubsan.supp"
# Sanitized code runs slower: longer test timeouts (the build multiplies each
# test's own), fewer tests at a time.
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 1800 -j"$(( (JOBS + 1) / 2 ))" "$@"
