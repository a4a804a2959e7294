#!/usr/bin/env bash
# Cold start of the workbench's window under Xvfb, side by side with a bare Qt Widgets window
# (tests/bench/bare_window.cpp: menu bar, a tab with twelve labelled fields, status bar) built
# beside it. Medians of wall time, CPU time and peak RSS, and their ratios to the bare window:
#   1. to the main window with the start dialog painted,
#   2. with --path=<package> to the main window showing the loaded package,
#   3. the same with a package of 2,000 dependencies and 2,000 properties.
# The bare window is Qt's default: its first window loads the OpenGL driver (GLX, Mesa). The
# workbench's start windows are raster-only and the driver comes with the first web view, which
# the help-viewer openings below include.
# KYT_EXIT_WHEN_PAINTED=1 makes the workbench end once its windows have painted for the first
# time. The server address points at a closed loopback port (offline at once, no waiting).
# Use an optimised build: scripts/bench-gui.sh build-rel/bin/veskcrateforge   (RUNS=9 by default)
set -euo pipefail
BIN="$(realpath "${1:-$(dirname "$0")/../build/bin/veskcrateforge}")"
BARE="$(dirname "$BIN")/kyt_bare_window"
[[ -x $BARE ]] || { echo "bench-gui: $BARE missing (build kyt_bare_window)" >&2; exit 2; }
WORK=$(mktemp -d)
XVFB_PID=
cleanup() {
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
DEV="$WORK/workbench"
mkdir -p "$WORK/.veskCrateforge" "$DEV" "$WORK/xdg"
chmod 700 "$WORK/xdg"
printf '[server]\nname = 127.0.0.1\nsshport = %s\n[package]\ndev_dir = %s\n' "$PORT" "$DEV" \
  > "$WORK/.veskCrateforge/config-new.ini"

# Two packages: a small one and one with 2,000 dependencies and 2,000 properties.
python3 - "$DEV" <<'PY'
import os, sys
dev = sys.argv[1]
def package(name, rows):
    os.makedirs(f"{dev}/{name}/VESK", exist_ok=True)
    os.makedirs(f"{dev}/{name}/CLIENT_DATA", exist_ok=True)
    out = ["[Package]", "version: 1", "depends: ", "incremental: False", "", "[Product]", "type: localboot",
           f"id: {name}", f"name: {name}", "description: Benchmark package", "advice: ", "version: 1.0",
           "priority: 0", "licenseRequired: False", "productClasses: ", "setupScript: ", "uninstallScript: ",
           "updateScript: ", "alwaysScript: ", "onceScript: ", "customScript: ", "userLoginScript: ", ""]
    for i in range(rows):
        out += ["[ProductDependency]", "action: setup", f"requiredProduct: product-{i}",
                "requiredStatus: installed", "requirementType: before", ""]
    for i in range(rows):
        out += ["[ProductProperty]", "type: unicode", f"name: prop{i}", "multivalue: False", "editable: True",
                f"description: Property number {i}", 'values: ["a", "b"]', 'default: ["a"]', ""]
    out += ["[Changelog]", f"{name} (1.0-1) stable; urgency=low", "", "  * Benchmark", "",
            " -- Pat Packager <pat@example.lan>  Mon, 14 Dec 2026 09:00:00 +0000", ""]
    open(f"{dev}/{name}/VESK/control", "w").write("\n".join(out))
package("smallpak", 1)
package("bigpak", 2000)
PY

for n in $(seq 90 120); do
  if [ ! -e "/tmp/.X$n-lock" ]; then DISPLAY_NUM=$n; break; fi
done
Xvfb ":$DISPLAY_NUM" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUM" ] && break; sleep 0.1; done

export HOME="$WORK" DISPLAY=":$DISPLAY_NUM" XDG_RUNTIME_DIR="$WORK/xdg" KYT_EXIT_WHEN_PAINTED=1
python3 "$(dirname "$0")/bench-ratio.py" "${RUNS:-9}" 2 \
  "bare Qt window=$BARE" \
  "workbench, start dialog=$BIN" \
  "workbench, small package=$BIN --path=smallpak" \
  "workbench, 2000+2000 rows=$BIN --path=bigpak"

# Opening the manual from the Help menu after the start (the web part and the engine load with
# the first opening): medians of the first and the second opening, until the page has loaded.
python3 - "${RUNS:-9}" "$BIN" "$WORK/help-opening.txt" <<'PY'
import os, statistics, subprocess, sys
runs, binary, report = int(sys.argv[1]), sys.argv[2], sys.argv[3]
times = {"first": [], "second": []}
for _ in range(runs):
    env = dict(os.environ, KYT_OPEN_HELP_WHEN_PAINTED=report)
    if os.geteuid() == 0:
        env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"  # the engine's sandbox refuses to run as root
    subprocess.run([binary], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    values = dict(line.split("=", 1) for line in open(report).read().splitlines())
    for key in times:
        ms, shown = values[key].split()
        if shown != "1":
            sys.exit(f"bench-gui: the help viewer did not show its page ({key} opening)")
        times[key].append(int(ms))
print(f"help viewer, first opening: {statistics.median(times['first']):.0f} ms, "
      f"second opening: {statistics.median(times['second']):.0f} ms (medians of {runs})")
PY
