#!/usr/bin/env bash
# One SSH command (connect, authenticate by key file, run `true`, close) through the job
# engine, side by side with a bare OpenSSH client doing the same, against the simulated server
# in a network namespace of its own. Reports medians and their ratio; fails when the engine's
# cost per command exceeds LIMIT times the OpenSSH client's. Timed as whole processes beside
# the client (wall, CPU, peak RSS): the engine alone, and a console job of the workbench
# (`--no-gui --path=benchpak --uninstall`: start-up, port test, one command over SSH).
#
#   scripts/bench-ssh.sh [BUILD_DIR]      (default: build; needs root for the sandbox)
#   RUNS=50 LIMIT=0.5 scripts/bench-ssh.sh build-rel
set -euo pipefail
BUILD=$(readlink -f "${1:-$(dirname "$0")/../build}")
RUNS=${RUNS:-40}
LIMIT=${LIMIT:-0.5}
SANDBOX="$BUILD/bin/vesk-sandbox"
BENCH="$BUILD/bin/kyt_bench_engine"
WORKBENCH="$BUILD/bin/veskcrateforge"
for f in "$SANDBOX" "$BENCH" "$WORKBENCH"; do
  [[ -x $f ]] || { echo "bench-ssh: $f missing (build vesk-simtool, kyt_bench_engine and veskcrateforge)" >&2; exit 2; }
done

DIR=$(mktemp -d /tmp/kyt-bench-ssh.XXXXXX)
WORK=$(mktemp -d)
cleanup() {
  "$SANDBOX" down --dir "$DIR" >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT
# Users of its own, so that it runs beside other sandboxes.
SUFFIX=$(basename "$DIR" | tr -dc 'a-z0-9' | tail -c 6)
eval "$("$SANDBOX" up --dir "$DIR" --netns --user "kb$SUFFIX" --other-user "kb${SUFFIX}o" --quiet)"
HOST=$VESK_SANDBOX_HOST PORT=$VESK_SANDBOX_PORT USER_=$VESK_SANDBOX_USER KEY=$VESK_SANDBOX_KEY
mkdir -p "$WORK/home/.ssh"
printf '%s\n' "$VESK_SANDBOX_KNOWN_HOSTS_LINE" >"$WORK/home/.ssh/known_hosts"

OPENSSH="ssh -o BatchMode=yes -i $KEY -p $PORT -o UserKnownHostsFile=$WORK/home/.ssh/known_hosts $USER_@$HOST true"
ENGINE="$BENCH ssh $HOST $PORT $USER_ $KEY"
# The console job: a package folder here and its folder on the server.
mkdir -p "$WORK/home/.veskCrateforge" "$WORK/dev/benchpak/VESK" "$WORK/dev/benchpak/CLIENT_DATA"
cp "$(dirname "$0")/../tests/data/model/example_control" "$WORK/dev/benchpak/VESK/control"
printf '[server]\nname = %s\nsshport = %s\nuser = %s\nusekeyfile = True\nkeyfilename = %s\n[package]\ndev_dir = %s\nlocal_share_base = %s\n' \
  "$HOST" "$PORT" "$USER_" "$KEY" "$WORK/dev" "$WORK/dev" >"$WORK/home/.veskCrateforge/config-new.ini"
"$SANDBOX" exec --dir "$DIR" --user -- mkdir -p /var/lib/vesk/workbench/benchpak
CONSOLE="$WORKBENCH --no-gui --path=benchpak --uninstall"
export HOME="$WORK/home"
# Both must work before they are timed (the uninstall ends with 34: the product is not installed,
# which the server's tool reports after the same round trips).
$OPENSSH
$ENGINE
$CONSOLE >/dev/null 2>&1 || [[ $? == 34 ]]

python3 "$(dirname "$0")/bench-ratio.py" "$RUNS" 3 "openssh client=$OPENSSH" "engine, whole process=$ENGINE" \
  "console uninstall=$CONSOLE" | tee "$WORK/ratio.txt"
# Per command inside one running process, as the workbench pays it.
INPROC=$("$BENCH" ssh "$HOST" "$PORT" "$USER_" "$KEY" "$RUNS" | sed -n 's/.*: \([0-9.]*\) ms/\1/p')
SSHMS=$(awk '$1 == "openssh" {print $3}' "$WORK/ratio.txt")
python3 - "$LIMIT" "$INPROC" "$SSHMS" <<'PY'
import sys
limit, inproc, ssh = float(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
print(f"engine, per command in one process: {inproc:6.1f} ms  ratio {inproc / ssh:.2f} (limit {limit})")
sys.exit(0 if inproc / ssh <= limit else 1)
PY
