#!/usr/bin/env bash
# The loopback test backend: PostgreSQL and the object server, both on 127.0.0.1 at free ports, in a fresh
# temporary folder. `start` writes <state>/backend.json {baseUrl, appId, restKey, masterKey} for the tests; the
# keys are made anew at each start. `stop` ends both and removes the folder.
#   scripts/backend.sh start|stop [state folder, default build/backend/run]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
server_dir="$root/build/backend/server"
command=${1:-}
state=${2:-$root/build/backend/run}

fail() {
    echo "backend: $*" >&2
    exit 1
}

pg_bin() {
    local dir
    for dir in $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V -r); do
        if [ -x "$dir/pg_ctl" ] && [ -x "$dir/initdb" ]; then
            echo "$dir"
            return
        fi
    done
    if command -v pg_ctl >/dev/null 2>&1 && command -v initdb >/dev/null 2>&1; then
        dirname "$(command -v pg_ctl)"
    fi
}

# PostgreSQL refuses to run as root.
as_postgres() {
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

free_port() {
    node -e 'const s = require("net").createServer(); s.listen(0, "127.0.0.1", () => { console.log(s.address().port); s.close(); });'
}

healthy() {
    node -e 'require("http").get(process.argv[1], (r) => process.exit(r.statusCode === 200 ? 0 : 1)).on("error", () => process.exit(1));' "$1"
}

stop() {
    if [ -f "$state/server.pid" ]; then
        local pid
        pid=$(cat "$state/server.pid")
        # Only the server this script started.
        if [ -n "$pid" ] && grep -qa "tools/backend/server.js" "/proc/$pid/cmdline" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 50); do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -9 "$pid" 2>/dev/null || true
        fi
        rm -f "$state/server.pid"
    fi
    if [ -f "$state/folder" ]; then
        local folder bin
        folder=$(cat "$state/folder")
        case "$folder" in
        /tmp/vorlune-backend.*)
            bin=$(pg_bin)
            if [ -n "$bin" ] && [ -f "$folder/pg/postmaster.pid" ]; then
                as_postgres "$bin/pg_ctl" -D "$folder/pg" -m immediate -w stop </dev/null >/dev/null 2>&1 || true
            fi
            rm -rf "$folder"
            ;;
        esac
        rm -f "$state/folder"
    fi
    rm -f "$state/backend.json"
}

start() {
    command -v node >/dev/null 2>&1 || fail "node is missing (scripts/deps.sh installs it)"
    local bin
    bin=$(pg_bin)
    [ -n "$bin" ] || fail "PostgreSQL is missing (scripts/deps.sh installs it)"
    [ -f "$server_dir/node_modules/parse-server/package.json" ] ||
        fail "the server is not installed in $server_dir (scripts/deps.sh installs it)"
    if [ "$(id -u)" -eq 0 ] && ! id postgres >/dev/null 2>&1; then
        fail "the user postgres is missing (the postgresql package makes it)"
    fi

    stop
    mkdir -p "$state"
    local folder
    folder=$(mktemp -d /tmp/vorlune-backend.XXXXXX)
    echo "$folder" >"$state/folder"
    if [ "$(id -u)" -eq 0 ]; then
        chown postgres: "$folder"
    fi

    as_postgres "$bin/initdb" -D "$folder/pg" -U postgres -A trust -E UTF8 --no-sync </dev/null \
        >"$state/initdb.log" 2>&1 || fail "initdb failed, see $state/initdb.log"
    local pg_port
    pg_port=$(free_port)
    as_postgres "$bin/pg_ctl" -D "$folder/pg" -l "$folder/postgres.log" -w -t 30 \
        -o "-c listen_addresses=127.0.0.1 -p $pg_port -k $folder -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
        start </dev/null >/dev/null 2>&1 || fail "PostgreSQL did not start, see $folder/postgres.log"

    local port app_id rest_key master_key
    port=$(free_port)
    app_id=$(openssl rand -hex 20)
    rest_key=$(openssl rand -hex 20)
    master_key=$(openssl rand -hex 20)
    mkdir -p "$state/logs"
    BACKEND_PORT=$port BACKEND_APP_ID=$app_id BACKEND_REST_KEY=$rest_key BACKEND_MASTER_KEY=$master_key \
        BACKEND_MAINTENANCE_KEY=$(openssl rand -hex 20) BACKEND_LOG_DIR="$state/logs" \
        BACKEND_DATABASE_URI="postgres://postgres@127.0.0.1:$pg_port/postgres" \
        NODE_PATH="$server_dir/node_modules" \
        setsid bash -c 'cd "$1" && exec node "$2"' backend "$state" "$root/tools/backend/server.js" \
        </dev/null >"$state/server.log" 2>&1 &
    local pid=$!
    echo "$pid" >"$state/server.pid"

    local base="http://127.0.0.1:$port/1"
    local ready=""
    for _ in $(seq 300); do
        if ! kill -0 "$pid" 2>/dev/null; then
            fail "the server stopped: $(tail -n 1 "$state/server.log")"
        fi
        if healthy "$base/health"; then
            ready=1
            break
        fi
        sleep 0.1
    done
    [ -n "$ready" ] || {
        stop
        fail "the server did not answer at $base/health within 30 s"
    }

    # Two registrations of one login at once: the second creation fails here.
    "$bin/psql" -h 127.0.0.1 -p "$pg_port" -U postgres -d postgres -qAt -v ON_ERROR_STOP=1 \
        -c 'CREATE UNIQUE INDEX IF NOT EXISTS vorlune2users_login_unique ON "Vorlune2Users" (login)' \
        </dev/null >/dev/null 2>"$state/psql.log" || fail "the unique login index failed, see $state/psql.log"

    printf '{"baseUrl": "%s", "appId": "%s", "restKey": "%s", "masterKey": "%s"}\n' \
        "$base" "$app_id" "$rest_key" "$master_key" >"$state/backend.json.tmp"
    mv "$state/backend.json.tmp" "$state/backend.json"
    echo "backend: ready at $base ($state/backend.json)"
}

case "$command" in
start) start ;;
stop) stop ;;
*)
    echo "usage: scripts/backend.sh start|stop [state folder]" >&2
    exit 2
    ;;
esac
