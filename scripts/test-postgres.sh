#!/usr/bin/env bash
# A throw-away PostgreSQL cluster for the tests: initdb in a new temporary
# folder, the server listening only on a Unix socket in that folder, trusted
# local logins, no fsync (nothing in it is worth keeping).  As root the
# cluster belongs to the postgres user, since the server refuses to run as
# root.
#
#   test-postgres.sh start        creates and starts one; prints its folder,
#                                 whose file "uri" holds the URI to connect to
#   test-postgres.sh stop DIR     stops it and removes the folder
#   test-postgres.sh pause DIR    stops the server only
#   test-postgres.sh resume DIR   starts it again
#
# The server binaries: $QB_PG_BIN, else those of libpq's pg_config, else
# Debian 12's /usr/lib/postgresql/15/bin.
set -euo pipefail
bin=${QB_PG_BIN:-}
if [[ -z $bin ]]; then
    bin=$(pg_config --bindir 2>/dev/null || true)
    [[ -x $bin/initdb ]] || bin=/usr/lib/postgresql/15/bin
fi
[[ -x $bin/initdb && -x $bin/pg_ctl ]] || {
    echo "test-postgres.sh: no PostgreSQL server in $bin (install the Debian package postgresql)" >&2
    exit 1
}

as_owner() {
    if [[ $(id -u) -eq 0 ]]; then runuser -u postgres -- "$@"; else "$@"; fi
}

server() { # pg_ctl start|stop DIR
    local action=$1 dir=$2
    if [[ $action == start ]]; then
        as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 start >/dev/null
    else
        as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w -t 60 stop >/dev/null
    fi
}

case ${1:-} in
start)
    dir=$(mktemp -d "${TMPDIR:-/tmp}/qb-pg.XXXXXX")
    chmod 755 "$dir"
    [[ $(id -u) -ne 0 ]] || chown postgres: "$dir"
    if ! as_owner "$bin/initdb" -D "$dir/data" -U postgres --auth=trust -E UTF8 --no-locale \
        >"$dir/initdb.log" 2>&1; then
        cat "$dir/initdb.log" >&2
        rm -rf "$dir"
        exit 1
    fi
    cat >>"$dir/data/postgresql.conf" <<CONF
listen_addresses = ''
unix_socket_directories = '$dir'
port = 5432
max_connections = 300
fsync = off
synchronous_commit = off
full_page_writes = off
CONF
    server start "$dir" || {
        cat "$dir/server.log" >&2
        exit 1
    }
    echo "postgresql://postgres@/postgres?host=$dir&port=5432" >"$dir/uri"
    echo "$dir"
    ;;
stop)
    dir=${2:?folder of the cluster}
    [[ -f $dir/uri ]] || { echo "test-postgres.sh: $dir is no test cluster" >&2; exit 1; }
    server stop "$dir" 2>/dev/null || true
    rm -rf "$dir"
    ;;
pause) server stop "${2:?folder of the cluster}" ;;
resume) server start "${2:?folder of the cluster}" ;;
*)
    echo "usage: test-postgres.sh start | stop DIR | pause DIR | resume DIR" >&2
    exit 2
    ;;
esac
