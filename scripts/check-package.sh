#!/usr/bin/env bash
# Builds both Debian packages and checks them as a player and an operator would meet them:
# the launcher entry and the release metadata validate; both packages install; the installed
# server starts as its own user on its own state folder; the installed game, headless, logs
# in against it and plays a level; both packages are removed and the player's data stays.
# Installs into this machine's root and removes everything again, so it needs root; a
# machine where either package was installed before is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "$(id -u)" -ne 0 ]; then
  echo "check-package: needs root (it installs the packages and removes them); skipped"
  exit 0
fi
for pkg in monstertiles monstertiles-server; do
  if dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
    echo "check-package: $pkg is installed on this machine already; left alone, check skipped"
    exit 0
  fi
done

./scripts/package.sh
client_deb=$(ls dist/monstertiles_*.deb)
server_deb=$(ls dist/monstertiles-server_*.deb)

work=$(mktemp -d)
server_pid=""
state=/var/lib/monstertiles-server
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  dpkg --purge monstertiles monstertiles-server >/dev/null 2>&1 || true
  # The packages keep the player data and the service's user on purpose; this check made
  # them, so it removes them.
  rm -rf "$state"
  if getent passwd monstertiles >/dev/null; then userdel monstertiles >/dev/null 2>&1 || true; fi
  if getent group monstertiles >/dev/null; then groupdel monstertiles >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "check-package: $*" >&2
  exit 1
}

echo "check-package: the launcher entry and the release metadata"
mkdir -p "$work/unpacked"
dpkg-deb -x "$client_deb" "$work/unpacked"
desktop-file-validate "$work"/unpacked/usr/share/applications/*.desktop
appstreamcli validate --no-net "$work"/unpacked/usr/share/metainfo/*.metainfo.xml
[ -s "$work/unpacked/usr/share/icons/hicolor/256x256/apps/monstertiles.png" ] || fail "no icon in the game's package"

echo "check-package: installing $client_deb and $server_deb"
dpkg -i "$client_deb" "$server_deb" >/dev/null
monstertiles --version
monstertiles-server --version
[ "$(stat -c '%a %U' /etc/monstertiles-server/server.env)" = "600 root" ] || fail "the settings file is not root's alone"
[ "$(stat -c '%U' "$state")" = monstertiles ] || fail "the state folder is not the service's"

echo "check-package: the installed server on its own state folder"
# As the unit runs it: its own user, its state folder for the data, on free ports.
runuser -u monstertiles -- env -i PATH=/usr/bin:/bin MT_DATA_DIR="$state" \
  monstertiles-server --port 0 --admin-port 0 >"$work/server.log" 2>&1 &
server_pid=$!
url=""
for _ in $(seq 1 100); do
  url=$(sed -n 's|^listening on \(http://[^ ]*\) .*|\1|p' "$work/server.log" | head -1)
  [ -n "$url" ] && break
  kill -0 "$server_pid" 2>/dev/null || break
  sleep 0.1
done
[ -n "$url" ] || { cat "$work/server.log" >&2; fail "the installed server did not start"; }

echo "check-package: the installed game plays a level against $url"
for frame in $(seq 30 30 3000); do echo "$frame auto"; done >"$work/taps.txt"
(cd "$work" && env -u MT_CONTENT_DIR -u MT_SOURCE_DIR HOME="$work/home" \
  monstertiles --headless --virtual-clock --seed 1 --fresh-profile --no-local-server \
    --server-url "$url" --time-url "$url/time" --avatar-url "$url/avatar/" --test-boot --level 10001 --taps "$work/taps.txt" >"$work/client.log" 2>&1) ||
  { cat "$work/client.log" >&2; fail "the installed game did not finish its level"; }
grep -q "report accepted" "$work/client.log" || { cat "$work/client.log" >&2; fail "the level was not reported"; }
grep "report accepted" "$work/client.log"

kill "$server_pid"
wait "$server_pid" 2>/dev/null || true
server_pid=""

echo "check-package: removing both packages"
dpkg -r monstertiles monstertiles-server >/dev/null
for f in /usr/bin/monstertiles /usr/bin/monstertiles-server /usr/share/monstertiles; do
  [ ! -e "$f" ] || fail "$f is still there after the removal"
done
players=$(python3 -c 'import sqlite3, sys; print(sqlite3.connect(sys.argv[1]).execute("SELECT COUNT(*) FROM players").fetchone()[0])' \
  "$state/server.sqlite") || fail "the player data did not survive the removal"
[ "$players" -ge 1 ] || fail "the player data did not survive the removal"
echo "check-package: passed ($players player kept after the removal)"
