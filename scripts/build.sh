#!/usr/bin/env bash
# Installs what is missing, then configures and builds.
#   MT_BUILD_DIR   build folder (default: build)
#   MT_CMAKE_ARGS  extra arguments for cmake's configure step
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/deps.sh
BUILD_DIR=${MT_BUILD_DIR:-build}
# A compiler cache makes rebuilds of unchanged files (other build folders, other checkouts) free.
LAUNCHER=()
if command -v ccache >/dev/null 2>&1; then
  LAUNCHER=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$PWD}" CCACHE_NOHASHDIR="${CCACHE_NOHASHDIR:-1}"
fi
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja "${LAUNCHER[@]}" ${MT_CMAKE_ARGS:-} >/dev/null
cmake --build "$BUILD_DIR"
