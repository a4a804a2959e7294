#!/usr/bin/env bash
# Installs dependencies, builds and starts the workbench (arguments are passed on).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
scripts/build.sh
exec build/bin/veskcrateforge "$@"
