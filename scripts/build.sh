#!/usr/bin/env bash
# Installs what is missing, then configures and builds.
#   MT_BUILD_DIR   build folder (default: build)
#   MT_CMAKE_ARGS  extra arguments for cmake's configure step
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
BUILD_DIR=${MT_BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja ${MT_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR"
