#!/usr/bin/env bash
# Builds the two Debian packages, monstertiles (the game) and monstertiles-server, into dist/.
# Installs what is missing first. Install them with: sudo apt install ./dist/monstertiles*.deb
#   MT_PACKAGE_BUILD_DIR  build folder (default: build-package)
set -euo pipefail
cd "$(dirname "$0")/.."
WITH_PACKAGING=1 ./scripts/deps.sh
BUILD_DIR=${MT_PACKAGE_BUILD_DIR:-build-package}
# The same compile flags as the test build, so a compiler cache serves both; the packages get
# stripped programs.
MT_BUILD_DIR="$BUILD_DIR" \
MT_CMAKE_ARGS="-DCMAKE_INSTALL_PREFIX=/usr -DMT_BUILD_TESTS=OFF -DMT_BUILD_BENCH=OFF ${MT_CMAKE_ARGS:-}" \
  ./scripts/build.sh
DIST="$PWD/dist"
rm -rf "$DIST"
mkdir -p "$DIST"
(cd "$BUILD_DIR" && cpack -G DEB -B "$DIST" >/dev/null)
rm -rf "$DIST/_CPack_Packages"
for deb in dist/*.deb; do
  echo "$deb: $(du -h "$deb" | cut -f1), depends on: $(dpkg-deb -f "$deb" Depends)"
done
