#!/usr/bin/env bash
# Sets everything up and starts the game. Arguments go to the client (see README).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
BUILD_DIR=${MT_BUILD_DIR:-build}
exec "$BUILD_DIR/game/monstertiles" "$@"
