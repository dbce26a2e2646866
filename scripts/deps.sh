#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the game need.
# Quick when everything is present: apt-get runs only for what is missing.
set -euo pipefail

PKGS=(
  build-essential cmake ninja-build pkg-config git python3
  nlohmann-json3-dev libssl-dev
  libsdl2-dev libsdl2-image-dev libsdl2-mixer-dev
  libcairo2-dev libpango1.0-dev libfontconfig-dev fonts-noto-cjk
  libcurl4-openssl-dev libpng-dev libjpeg-dev
  libcpp-httplib-dev libsqlite3-dev libpq-dev libboost-dev libboost-system-dev
  clang libclang-rt-dev lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  clang-format shellcheck ccache
)
if [ "${WITH_POSTGRES:-0}" = 1 ]; then PKGS+=(postgresql); fi
# The balancer of the local cluster and its test (scripts/cluster.sh).
if [ "${WITH_NGINX:-0}" = 1 ]; then PKGS+=(nginx curl); fi
if [ "${WITH_BENCH_TOOLS:-0}" = 1 ]; then PKGS+=(wrk); fi
# Building the Debian packages and checking what they install.
if [ "${WITH_PACKAGING:-0}" = 1 ]; then PKGS+=(dpkg-dev file help2man desktop-file-utils appstream); fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
