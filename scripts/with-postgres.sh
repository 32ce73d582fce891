#!/usr/bin/env bash
# Runs a command beside a PostgreSQL of its own: a fresh cluster (initdb) in a temporary folder,
# listening on 127.0.0.1 on a free port, run by an unprivileged user (nobody, when started as
# root), stopped and removed when the command ends, whether it passed, failed or was killed.
# The command finds it at $KAVAROO_TEST_POSTGRES (postgresql://kavaroo@127.0.0.1:PORT/postgres).
#   scripts/with-postgres.sh COMMAND [ARG ...]
set -euo pipefail
[ $# -gt 0 ] || { echo "usage: scripts/with-postgres.sh COMMAND [ARG ...]" >&2; exit 2; }
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
[ -x "$bin/initdb" ] || { echo "with-postgres: PostgreSQL's server is not installed (scripts/install-deps.sh)" >&2; exit 1; }
dir=$(mktemp -d "${TMPDIR:-/tmp}/kavaroo-pg-XXXXXX")
as=()
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$dir"
  as=(runuser -u nobody --)
fi
cleanup() {
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
"${as[@]}" "$bin/initdb" -D "$dir/data" -U kavaroo --auth=trust -E UTF8 --no-sync >"$dir/initdb.log" 2>&1 ||
  { cat "$dir/initdb.log" >&2; exit 1; }
# Sockets only in the cluster's own folder and on loopback; no durability needed by a test's
# throw-away cluster (what is tested is the server's own commits).
"${as[@]}" "$bin/pg_ctl" -D "$dir/data" -w -t 60 -l "$dir/server.log" \
  -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off -c max_connections=300" start >/dev/null ||
  { cat "$dir/server.log" >&2; exit 1; }
export KAVAROO_TEST_POSTGRES="postgresql://kavaroo@127.0.0.1:$port/postgres"
set +e
"$@"
status=$?
set -e
exit $status
