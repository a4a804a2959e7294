#!/usr/bin/env bash
# Measures the console path: an early-ending --no-gui run and --help, side by side with a
# QtCore-only program (tests/bench/bare_core.cpp) built beside the workbench. Medians of wall
# time, CPU time and peak RSS, and their ratios to the QtCore-only program (RUNS=30 by default).
# Use an optimised build: scripts/bench-startup.sh build-rel/bin/veskcrateforge
set -euo pipefail
BIN="$(realpath "${1:-$(dirname "$0")/../build/bin/veskcrateforge}")"
BARE="$(dirname "$BIN")/kyt_bare_core"
[[ -x $BARE ]] || { echo "bench-startup: $BARE missing (build kyt_bare_core)" >&2; exit 2; }
HOME_DIR=$(mktemp -d)
trap 'rm -rf "$HOME_DIR"' EXIT
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$HOME_DIR/.veskCrateforge"
printf '[server]\nname = 127.0.0.1\nsshport = %s\n' "$PORT" > "$HOME_DIR/.veskCrateforge/config-new.ini"
HOME="$HOME_DIR" python3 "$(dirname "$0")/bench-ratio.py" "${RUNS:-30}" 3 \
  "QtCore-only program=$BARE --no-gui" \
  "--no-gui=$BIN --no-gui" \
  "--help=$BIN --help" \
  "--quiet=$BIN --quiet"
