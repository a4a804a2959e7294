#!/usr/bin/env bash
# One SSH command (connect, authenticate by key file, run `true`, close) through the job
# engine, side by side with a bare OpenSSH client doing the same, on loopback against the
# simulated server. Reports medians and their ratio; fails when the engine's cost per
# command exceeds LIMIT times the OpenSSH client's. The engine is also timed as a whole
# process (hyperfine), which adds the start-up of a Qt program to its figure.
#
#   scripts/bench-ssh.sh [BUILD_DIR]      (default: build; needs root for the sandbox)
#   RUNS=50 LIMIT=0.7 scripts/bench-ssh.sh /work/build/engine-rel
set -euo pipefail
BUILD=$(readlink -f "${1:-$(dirname "$0")/../build}")
RUNS=${RUNS:-40}
LIMIT=${LIMIT:-0.7}
SANDBOX="$BUILD/bin/vesk-sandbox"
BENCH="$BUILD/bin/kyt_bench_engine"
for f in "$SANDBOX" "$BENCH"; do
  [[ -x $f ]] || { echo "bench-ssh: $f missing (build vesk-simtool and kyt_bench_engine)" >&2; exit 2; }
done
command -v hyperfine >/dev/null || { echo "bench-ssh: hyperfine missing (apt-get install hyperfine)" >&2; exit 2; }

DIR=$(mktemp -d /tmp/kyt-bench-ssh.XXXXXX)
WORK=$(mktemp -d)
cleanup() {
  "$SANDBOX" down --dir "$DIR" >/dev/null 2>&1 || true
  rm -rf "$WORK"
}
trap cleanup EXIT
eval "$("$SANDBOX" up --dir "$DIR" --quiet)"
HOST=$VESK_SANDBOX_HOST PORT=$VESK_SANDBOX_PORT USER_=$VESK_SANDBOX_USER KEY=$VESK_SANDBOX_KEY
mkdir -p "$WORK/home/.ssh"
printf '%s\n' "$VESK_SANDBOX_KNOWN_HOSTS_LINE" >"$WORK/home/.ssh/known_hosts"

OPENSSH="ssh -o BatchMode=yes -i $KEY -p $PORT -o UserKnownHostsFile=$WORK/home/.ssh/known_hosts $USER_@$HOST true"
ENGINE="env HOME=$WORK/home $BENCH ssh $HOST $PORT $USER_ $KEY"
# Both must work before they are timed.
$OPENSSH
$ENGINE

hyperfine -N --warmup 3 --runs "$RUNS" --export-json "$WORK/result.json" \
  -n openssh "$OPENSSH" -n engine "$ENGINE" >/dev/null
# Per command inside one running process, as the workbench pays it.
INPROC=$(env HOME="$WORK/home" "$BENCH" ssh "$HOST" "$PORT" "$USER_" "$KEY" "$RUNS" | sed -n 's/.*: \([0-9.]*\) ms/\1/p')
python3 - "$WORK/result.json" "$LIMIT" "$INPROC" <<'PY'
import json, sys
res = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
limit, inproc = float(sys.argv[2]), float(sys.argv[3]) / 1000
ssh, eng = res["openssh"]["median"], res["engine"]["median"]
print(f"median openssh client process  : {ssh * 1000:6.1f} ms")
print(f"median engine, per command     : {inproc * 1000:6.1f} ms  ratio {inproc / ssh:.2f} (limit {limit})")
print(f"median engine, whole process   : {eng * 1000:6.1f} ms  ratio {eng / ssh:.2f} (process start-up included)")
sys.exit(0 if inproc / ssh <= limit else 1)
PY
