#!/usr/bin/env bash
# Fails when a suite labelled "sandbox" was skipped in the last CTest run of a build folder,
# wholly (exit code 77) or in one of its cases (a QtTest "SKIP" line). Reads the JUnit
# report that scripts/test.sh writes. Used by CI, which runs as root on a machine with
# everything the sandbox needs: there a skip means a test that did not run.
set -euo pipefail
build=${1:-build}
report=$build/Testing/ctest-junit.xml
[[ -f $report ]] || { echo "check-skips: no test report $report" >&2; exit 1; }
mapfile -t sandbox < <(cd "$build" && ctest -N -L sandbox | sed -n 's/^ *Test *#[0-9]*: //p')
[[ ${#sandbox[@]} -gt 0 ]] || { echo "check-skips: no sandbox suites registered in $build" >&2; exit 1; }
# "name<TAB>why" for every suite skipped or with a skipped case.
skipped=$(awk '
    match($0, /<testcase name="[^"]*"/) {
        name = substr($0, RSTART + 16, RLENGTH - 17)
        if ($0 ~ /status="notrun"/) print name "\tsuite skipped"
    }
    /^[ \t]*(<system-out>)?SKIP   : / { line = $0; sub(/^[ \t]*(<system-out>)?/, "", line); print name "\t" line }
' "$report")
bad=0
for t in "${sandbox[@]}"; do
    while IFS=$'\t' read -r name why; do
        [[ $name == "$t" ]] || continue
        echo "check-skips: sandbox suite $t: $why" >&2
        bad=1
    done <<<"$skipped"
done
if [[ $bad != 0 ]]; then
    echo "check-skips: sandbox suites were skipped; they must run here (root, unshare, sshd, atd, ip)" >&2
    exit 1
fi
# Silent on success: the CTest summary stays the end of the output.
