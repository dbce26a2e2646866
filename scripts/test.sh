#!/usr/bin/env bash
# Sets everything up and runs the whole test suite. Extra arguments go to ctest
# (for example: ./scripts/test.sh -L unit).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
BUILD_DIR=${MT_BUILD_DIR:-build}
JOBS=$(nproc 2>/dev/null || echo 2)
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" "$@"
