#!/usr/bin/env bash
# A cluster on loopback for a local try: PostgreSQL (scripts/ci-postgres.sh), three game servers
# on one database and nginx in front of them (docs/deploy.md), with a watcher that takes a
# server out of nginx's rotation while its /readyz is not ready.
#
#   scripts/cluster.sh start    starts everything and prints where the game is served
#   scripts/cluster.sh status   each server's readiness
#   scripts/cluster.sh stop     stops everything this script started
#
# For the cluster test, nginx alone in front of servers started elsewhere:
#   scripts/cluster.sh nginx DIR PORT SERVER_PORT...   writes DIR/nginx.conf and starts nginx
#   scripts/cluster.sh nginx-stop DIR
#
#   MT_CLUSTER_DIR   state folder (default: monstertiles-cluster in the temporary folder)
#   MT_CLUSTER_PORT  nginx's port (default 18600)
#   MT_BUILD_DIR     build folder holding the server (default: build)
#   WITH_NGINX=1 scripts/deps.sh installs nginx.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
dir="${MT_CLUSTER_DIR:-$(dirname "$(mktemp -u)")/monstertiles-cluster}"
servers=3
schema=monstertiles_cluster

nginx_bin() {
  command -v nginx 2>/dev/null || { [ -x /usr/sbin/nginx ] && echo /usr/sbin/nginx; } || return 1
}

# The site file with its servers and address filled in; "down" for the servers named in $3.
render_site() { # DIR LISTEN "PORT[:down] ..."
  local lines="" entry
  for entry in $3; do
    case "$entry" in
      *:down) lines+="    server 127.0.0.1:${entry%:down} max_fails=1 fail_timeout=2s down;"$'\n' ;;
      *) lines+="    server 127.0.0.1:$entry max_fails=1 fail_timeout=2s;"$'\n' ;;
    esac
  done
  python3 - "$here/docs/monstertiles-nginx.conf" "$1/monstertiles-nginx.conf" "$2" "$lines" <<'EOF'
import sys
src, out, listen, servers = sys.argv[1:5]
text = open(src).read().replace("@LISTEN@", listen).replace("@SERVERS@\n", servers)
open(out + ".new", "w").write(text)
EOF
  mv "$1/monstertiles-nginx.conf.new" "$1/monstertiles-nginx.conf"
}

nginx_args() { echo "-p $1 -e $1/nginx-error.log -c $1/nginx.conf"; }

start_nginx() { # DIR PORT SERVER_PORT...
  local d="$1" port="$2" bin
  shift 2
  bin="$(nginx_bin)" || { echo "cluster: nginx is not installed (WITH_NGINX=1 scripts/deps.sh)" >&2; return 1; }
  mkdir -p "$d/nginx-tmp"
  # Run as root, nginx's workers are nobody: they need the temporary folder.
  if [ "$(id -u)" -eq 0 ]; then
    chmod o+x "$d"
    chown nobody "$d/nginx-tmp"
  fi
  render_site "$d" "127.0.0.1:$port" "$*"
  cat >"$d/nginx.conf" <<EOF
# Made by scripts/cluster.sh: nginx as any user, everything it writes under $d.
worker_processes 2;
pid $d/nginx.pid;
error_log $d/nginx-error.log warn;
events { worker_connections 4096; }
http {
    access_log off;
    client_body_temp_path $d/nginx-tmp/body;
    proxy_temp_path $d/nginx-tmp/proxy;
    fastcgi_temp_path $d/nginx-tmp/fastcgi;
    uwsgi_temp_path $d/nginx-tmp/uwsgi;
    scgi_temp_path $d/nginx-tmp/scgi;
    include $d/monstertiles-nginx.conf;
}
EOF
  # shellcheck disable=SC2046
  "$bin" $(nginx_args "$d") -t -q
  # shellcheck disable=SC2046
  "$bin" $(nginx_args "$d")
}

stop_nginx() { # DIR
  local bin
  [ -s "$1/nginx.pid" ] || return 0
  bin="$(nginx_bin)" || return 0
  # shellcheck disable=SC2046
  "$bin" $(nginx_args "$1") -s quit 2>/dev/null || true
  for _ in $(seq 50); do [ -s "$1/nginx.pid" ] || return 0; sleep 0.1; done
}

# Waits for the server's two lines: where it listens and where its admin endpoints are.
wait_listening() { # LOG
  for _ in $(seq 600); do
    if grep -q '^admin on ' "$1" 2>/dev/null; then return 0; fi
    sleep 0.05
  done
  return 1
}

port_of() { sed -n "s/^$2 on http:\/\/127.0.0.1:\([0-9]*\).*/\1/p" "$1" | head -1; }

ready() { curl -fsS -m 2 "http://127.0.0.1:$1/readyz" >/dev/null 2>&1; }

# Every second: the servers whose /readyz fails are marked down in nginx, and back when ready.
watch_ready() {
  local last="" now i
  while true; do
    now=""
    for i in $(seq "$servers"); do
      if ready "$(cat "$dir/server-$i.admin")"; then now+="$(cat "$dir/server-$i.port") "; else now+="$(cat "$dir/server-$i.port"):down "; fi
    done
    if [ "$now" != "$last" ]; then
      render_site "$dir" "127.0.0.1:$(cat "$dir/port")" "$now"
      # shellcheck disable=SC2046
      "$(nginx_bin)" $(nginx_args "$dir") -s reload 2>/dev/null || true
      last="$now"
    fi
    sleep 1
  done
}

start() {
  local url bin="$here/${MT_BUILD_DIR:-build}/server/monstertiles-server" port="${MT_CLUSTER_PORT:-18600}" i ports=""
  [ -x "$bin" ] || { echo "cluster: build the server first (scripts/build.sh)" >&2; return 1; }
  nginx_bin >/dev/null || { echo "cluster: nginx is not installed (WITH_NGINX=1 scripts/deps.sh)" >&2; return 1; }
  [ -s "$dir/nginx.pid" ] && { echo "cluster: already running (scripts/cluster.sh stop)" >&2; return 1; }
  # shellcheck disable=SC1091
  source "$here/scripts/ci-postgres.sh"
  [ -n "${MT_PG_URL:-}" ] || { echo "cluster: no PostgreSQL" >&2; return 1; }
  mkdir -p "$dir"
  # A fresh schema for every start.
  psql "$MT_PG_URL" -qtA -v ON_ERROR_STOP=1 -c "SET client_min_messages TO warning" \
    -c "DROP SCHEMA IF EXISTS $schema CASCADE" -c "CREATE SCHEMA $schema" >/dev/null
  case "$MT_PG_URL" in *\?*) url="$MT_PG_URL&" ;; *) url="$MT_PG_URL?" ;; esac
  url+="options=-csearch_path%3D$schema"
  for i in $(seq "$servers"); do
    # The database URL holds a password: given through the environment, never as a flag.
    MT_SERVER_DATABASE="$url" nohup "$bin" --port 0 --admin-port 0 --trusted-proxies 127.0.0.1 \
      >"$dir/server-$i.out" 2>"$dir/server-$i.log" &
    echo $! >"$dir/server-$i.pid"
  done
  for i in $(seq "$servers"); do
    if ! wait_listening "$dir/server-$i.out"; then
      echo "cluster: server $i did not start; the end of $dir/server-$i.log:" >&2
      tail -5 "$dir/server-$i.log" >&2
      stop
      return 1
    fi
    port_of "$dir/server-$i.out" listening >"$dir/server-$i.port"
    port_of "$dir/server-$i.out" admin >"$dir/server-$i.admin"
    ports+="$(cat "$dir/server-$i.port") "
  done
  echo "$port" >"$dir/port"
  # shellcheck disable=SC2086
  start_nginx "$dir" "$port" $ports || { stop; return 1; }
  nohup bash "$0" watch >"$dir/watch.log" 2>&1 &
  echo $! >"$dir/watch.pid"
  echo "cluster: the game is served on http://127.0.0.1:$port by servers on ports ${ports% } (state in $dir)"
}

status() {
  local i
  for i in $(seq "$servers"); do
    [ -s "$dir/server-$i.admin" ] || { echo "server $i: not started"; continue; }
    if ready "$(cat "$dir/server-$i.admin")"; then echo "server $i: ready"; else echo "server $i: not ready"; fi
  done
}

stop() {
  local f
  stop_nginx "$dir"
  for f in "$dir"/watch.pid "$dir"/server-*.pid; do
    [ -s "$f" ] || continue
    kill "$(cat "$f")" 2>/dev/null || true
    rm -f "$f"
  done
  rm -f "$dir"/server-*.port "$dir"/server-*.admin
}

case "${1:-}" in
  start) start ;;
  stop) stop ;;
  status) status ;;
  watch) watch_ready ;;
  nginx) shift; start_nginx "$@" ;;
  nginx-stop) stop_nginx "$2" ;;
  *) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 2 ;;
esac
