#!/usr/bin/env bash
# Sets everything up and starts the game server for local play (127.0.0.1:18650, SQLite).
# Arguments go to the server (see docs/server.md), for example: ./scripts/server.sh --port 0
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/build.sh
BUILD_DIR=${MT_BUILD_DIR:-build}
exec "$BUILD_DIR/server/monstertiles-server" "$@"
