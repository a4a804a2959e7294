#!/usr/bin/env bash
# Installs dependencies, builds and runs the whole test suite (CTest's summary comes last).
# The run's JUnit report lands in build/Testing/ctest-junit.xml (scripts/check-skips.sh reads it).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-deps.sh
scripts/build.sh -DKYT_WERROR="${KYT_WERROR:-OFF}" "$@"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$(mktemp -d)}"
chmod 700 "$XDG_RUNTIME_DIR"
cd build
ctest --output-on-failure --timeout 600 -j"${CTEST_JOBS:-2}" \
  --output-junit Testing/ctest-junit.xml --test-output-size-passed 4194304
