#!/usr/bin/env bash
# Starts a throwaway PostgreSQL server on loopback for the tests and prints its URL.
# Usage: scripts/pg.sh start|stop. The cluster lives in $ARV_PG_DIR (default /tmp/arv-pg-<uid>)
# and listens on 127.0.0.1:$ARV_PG_PORT (default 54329), trust authentication, loopback only.
set -euo pipefail
PORT=${ARV_PG_PORT:-54329}
DIR=${ARV_PG_DIR:-/tmp/arv-pg-$(id -u)}
BIN=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$BIN" ]; then
    echo "PostgreSQL server binaries not found (run scripts/setup.sh)" >&2
    exit 1
fi

# The server refuses to run as root: run it as the postgres user then.
as_owner() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

case "${1:-start}" in
start)
    if [ ! -f "$DIR/PG_VERSION" ]; then
        mkdir -p "$DIR"
        [ "$(id -u)" -eq 0 ] && chown postgres:postgres "$DIR"
        as_owner "$BIN/initdb" -D "$DIR" --auth=trust --username=postgres --encoding=UTF8 \
            --locale=C.UTF-8 >/dev/null
    fi
    if ! as_owner "$BIN/pg_ctl" -D "$DIR" status >/dev/null 2>&1; then
        as_owner "$BIN/pg_ctl" -D "$DIR" -l "$DIR/server.log" -w -t 60 \
            -o "-p $PORT -k $DIR -c listen_addresses=127.0.0.1 -c fsync=off -c max_connections=200" \
            start >/dev/null
    fi
    echo "postgresql://postgres@127.0.0.1:$PORT/postgres"
    ;;
stop)
    as_owner "$BIN/pg_ctl" -D "$DIR" -m fast stop >/dev/null 2>&1 || true
    ;;
*)
    echo "usage: $0 start|stop" >&2
    exit 2
    ;;
esac
