#!/usr/bin/env bash
# CPU cost of the progress analysis (and of a whole job command) for a large command
# output: 50 MB by default, with and without terminal colour codes.
#
#   scripts/bench-progress.sh [BUILD_DIR] [MEGABYTES]
set -euo pipefail
BUILD=$(readlink -f "${1:-$(dirname "$0")/../build}")
MB=${2:-50}
"$BUILD/bin/kyt_bench_engine" progress "$MB"
"$BUILD/bin/kyt_bench_engine" progress "$MB" plain
