#!/usr/bin/env bash
# Measures the console path: an early-ending --no-gui run and --help (medians reported by hyperfine).
set -euo pipefail
BIN="${1:-$(dirname "$0")/../build/bin/veskcrateforge}"
HOME_DIR=$(mktemp -d)
trap 'rm -rf "$HOME_DIR"' EXIT
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
mkdir -p "$HOME_DIR/.veskCrateforge"
printf '[server]\nname = 127.0.0.1\nsshport = %s\n' "$PORT" > "$HOME_DIR/.veskCrateforge/config-new.ini"
HOME="$HOME_DIR" hyperfine -N --warmup 5 --runs 50 -i --export-json "$HOME_DIR/result.json" \
  "$BIN --no-gui" \
  "$BIN --help"
python3 - "$HOME_DIR/result.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print(f"median {r['median'] * 1000:6.1f} ms  {r['command']}")
PY
