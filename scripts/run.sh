#!/usr/bin/env bash
# Sets up, builds and runs the program against the stand-in application server
# with its demo data on loopback. The server stops when the program ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${FENNARO_BUILD_DIR:-build}
BIN="$PWD/$BUILD_DIR/bin"
DATA_DIR=${FENNARO_DATA_DIR:-$HOME/.local/share/Fennaro/demo}
mkdir -p "$DATA_DIR"

SERVER_PID=""
cleanup() { [ -n "$SERVER_PID" ] && kill "$SERVER_PID" 2>/dev/null || true; }
trap cleanup EXIT

if [ -x "$BIN/fennaro-appserver" ]; then
  PORT_FILE=$(mktemp)
  "$BIN/fennaro-appserver" --port 0 --print-port --db "$DATA_DIR/appserver.sqlite" >"$PORT_FILE" &
  SERVER_PID=$!
  for _ in $(seq 1 100); do [ -s "$PORT_FILE" ] && break; sleep 0.1; done
  PORT=$(head -n1 "$PORT_FILE")
  echo "Stand-in application server on 127.0.0.1:$PORT"
  export FENNARO_SERVER_PORT="$PORT"
  export FENNARO_DEMO_USER="${FENNARO_DEMO_USER:-bent}" FENNARO_DEMO_PASSWORD="${FENNARO_DEMO_PASSWORD:-demo}"
fi

# Without a display, run under a virtual one.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  exec_prefix=(xvfb-run -a)
else
  exec_prefix=()
fi
"${exec_prefix[@]}" "$BIN/fennaro" "$@"
