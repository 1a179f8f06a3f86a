#!/usr/bin/env bash
# Sets up, builds and runs the program against the stand-in application server
# (socket and web part, demo data) on loopback. Writes the program's fennaro.ini
# and connection.ini beside it in the build's bin folder with the server's
# addresses. The server stops when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${FENNARO_BUILD_DIR:-build}
BIN="$PWD/$BUILD_DIR/bin"
DATA_DIR=${FENNARO_DATA_DIR:-$HOME/.local/share/Fennaro/demo}
mkdir -p "$DATA_DIR"

# The server applies each database script once, by its number: a demo database
# made by older scripts would keep their demo data and miss what they now set
# up. When the scripts have changed since the demo database was made, it is
# put aside (kept, with the date in its name) and a fresh one is made.
DB="$DATA_DIR/appserver.sqlite"
STAMP_FILE="$DATA_DIR/scripts.sha1"
STAMP=$(cat platform/appserver/sql/*.sql | sha1sum | cut -d' ' -f1)
if [ -f "$DB" ] && [ "$(cat "$STAMP_FILE" 2>/dev/null)" != "$STAMP" ]; then
  KEPT="$DATA_DIR/appserver-$(date +%Y%m%d-%H%M%S).sqlite"
  mv "$DB" "$KEPT"
  for side in -wal -shm -journal; do
    if [ -f "$DB$side" ]; then mv "$DB$side" "$KEPT$side"; fi
  done
  echo "The demo database was made by older database scripts: it was kept as $KEPT, and a fresh one is made."
fi

SERVER_PID=""
PORT_FILE=$(mktemp)
cleanup() {
  [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true
  rm -f "$PORT_FILE"
}
trap cleanup EXIT

"$BIN/fennaro-appserver" --port 0 --web-port 0 --print-port --db "$DB" >"$PORT_FILE" &
SERVER_PID=$!
for _ in $(seq 1 100); do [ "$(wc -l <"$PORT_FILE")" -ge 2 ] && break; sleep 0.1; done
PORT=$(sed -n 1p "$PORT_FILE")
WEB_PORT=$(sed -n 2p "$PORT_FILE")
if [ -z "$PORT" ] || [ -z "$WEB_PORT" ]; then
  echo "The stand-in server did not start (see its messages above)." >&2
  exit 1
fi
echo "$STAMP" >"$STAMP_FILE"
REALM="http%3a%2f%2f127.0.0.1%3a$WEB_PORT%2ffennaro%2f"
cat >"$BIN/fennaro.ini" <<INI
[Settings]
ADFSLoginURL="http://127.0.0.1:$WEB_PORT/adfs/ls/?wa=wsignin1.0&wtrealm=$REALM"
INI
cat >"$BIN/connection.ini" <<INI
[SocketConnection]
Address=127.0.0.1
Port=$PORT
INI
echo "Stand-in application server on 127.0.0.1:$PORT, sign-in page on http://127.0.0.1:$WEB_PORT/adfs/ls/"
echo "Sign in as a demo user (anna, bent, carla, dan, eva, finn, gitte, ola, kari, sven), password: demo"

# Without a display, run under a virtual one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec_prefix=(xvfb-run -a)
else
  exec_prefix=()
fi
"${exec_prefix[@]}" "$BIN/fennaro" "$@"
