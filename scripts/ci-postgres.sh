#!/usr/bin/env bash
# Starts a throw-away local PostgreSQL for the `postgres` tests and exports MT_PG_URL.
# Meant to be sourced (CI sources it before the tests); safe to run again: a cluster that is
# already up is reused. When PostgreSQL cannot be installed or started this prints why and
# leaves MT_PG_URL unset, so those tests skip with a clear message instead of failing CI.

mt_ci_postgres() {
  local root here pgbin port pw
  here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
  root="$(dirname "$(mktemp -u)")/monstertiles-ci-pg"

  if ! WITH_POSTGRES=1 "$here/scripts/deps.sh" >/dev/null 2>&1; then
    echo "ci-postgres: PostgreSQL could not be installed; postgres tests will skip"
    return 0
  fi
  pgbin="$(find /usr/lib/postgresql -mindepth 2 -maxdepth 2 -name bin -type d 2>/dev/null | sort -V | tail -1)"
  if [ -z "$pgbin" ] || [ ! -x "$pgbin/initdb" ]; then
    echo "ci-postgres: no initdb found; postgres tests will skip"
    return 0
  fi

  # The server refuses to run as root: run it as the postgres user then.
  local as=()
  if [ "$(id -u)" -eq 0 ]; then
    if ! id postgres >/dev/null 2>&1; then
      echo "ci-postgres: running as root without a postgres user; postgres tests will skip"
      return 0
    fi
    as=(runuser -u postgres --)
  fi

  mkdir -p "$root"
  [ "$(id -u)" -eq 0 ] && chown postgres "$root"
  "${as[@]}" chmod 700 "$root"

  if [ ! -s "$root/password" ]; then
    # A fresh random password for this throw-away cluster; never a built-in one.
    "${as[@]}" sh -c "umask 077; od -An -N16 -tx1 /dev/urandom | tr -d ' \n' > '$root/password'"
  fi
  pw="$("${as[@]}" cat "$root/password")"

  if [ ! -f "$root/data/PG_VERSION" ]; then
    if ! "${as[@]}" "$pgbin/initdb" -D "$root/data" -U postgres -A scram-sha-256 --pwfile="$root/password" \
        >"$root/initdb.log" 2>&1; then
      echo "ci-postgres: initdb failed (see $root/initdb.log); postgres tests will skip"
      return 0
    fi
  fi

  if "${as[@]}" "$pgbin/pg_ctl" -D "$root/data" status >/dev/null 2>&1 && [ -s "$root/port" ]; then
    port="$(cat "$root/port")"
  else
    port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
    echo "$port" | "${as[@]}" tee "$root/port" >/dev/null
    if ! "${as[@]}" "$pgbin/pg_ctl" -D "$root/data" -l "$root/server.log" -w -t 30 \
        -o "-p $port -k $root -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=300" start >/dev/null 2>&1; then
      echo "ci-postgres: the server did not start (see $root/server.log); postgres tests will skip"
      return 0
    fi
  fi

  local psql=(env PGPASSWORD="$pw" "$pgbin/psql" -h 127.0.0.1 -p "$port" -U postgres -d postgres -qtA -v ON_ERROR_STOP=1)
  if ! "${psql[@]}" -c "SELECT 1" >/dev/null 2>&1; then
    echo "ci-postgres: cannot connect to the local server; postgres tests will skip"
    return 0
  fi
  if [ -z "$("${psql[@]}" -c "SELECT 1 FROM pg_roles WHERE rolname = 'monstertiles'")" ]; then
    "${psql[@]}" -c "CREATE ROLE monstertiles LOGIN PASSWORD '$pw'" >/dev/null
  fi
  if [ -z "$("${psql[@]}" -c "SELECT 1 FROM pg_database WHERE datname = 'monstertiles_test'")" ]; then
    "${psql[@]}" -c "CREATE DATABASE monstertiles_test OWNER monstertiles" >/dev/null
  fi
  export MT_PG_URL="postgresql://monstertiles:$pw@127.0.0.1:$port/monstertiles_test"
  echo "ci-postgres: PostgreSQL ready on 127.0.0.1:$port (MT_PG_URL exported)"
}

mt_ci_postgres || echo "ci-postgres: unexpected failure; postgres tests will skip"
unset -f mt_ci_postgres
