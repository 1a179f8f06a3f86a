#!/usr/bin/env bash
# Sets up, builds and runs every test (ctest). Extra arguments go to ctest,
# e.g. scripts/test.sh -L lattix
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${FENNARO_BUILD_DIR:-build}
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 600 -j"$(nproc)" "$@"
