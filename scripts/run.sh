#!/usr/bin/env bash
# Installs dependencies, builds the workbench optimised (into build-run/) and starts it.
#
#   scripts/run.sh [OPTIONS...]                  try it: against a local simulated vesk server
#   scripts/run.sh --own-settings [OPTIONS...]   with your own settings (~/.veskCrateforge)
#
# OPTIONS go to the workbench as they are (see veskcrateforge --help).
#
# The first form needs no vesk server. It starts the sandbox of simserver/ in a network
# namespace of its own (real sshd and atd, the server's tools simulated), so that the
# workbench talks SSH to it as to a real server, and starts the workbench in a throw-away
# home whose settings point at it: server address and key file, the host key already
# known, the development folder holding the sample package kyt-demo. When the workbench
# ends, the sandbox is stopped and the throw-away home removed. Where the sandbox cannot
# start (not root, no namespaces, missing tools) the workbench starts in offline mode
# after a note saying why.
set -euo pipefail
cd "$(dirname "$0")/.."

own=
if [[ ${1:-} == --own-settings ]]; then
    own=1
    shift
fi

note() { echo "run: $*" >&2; }

scripts/setup-deps.sh
build=${KYT_RUN_BUILD_DIR:-build-run}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" >/dev/null
cmake --build "$build" --parallel "${JOBS:-2}" --target veskcrateforge veskcrateforge-help kythelp vesk-simtool
bin=$(cd "$build/bin" && pwd)

# As root, Qt's web views need Chromium's own sandbox switched off.
[[ $(id -u) != 0 ]] || export QTWEBENGINE_DISABLE_SANDBOX=${QTWEBENGINE_DISABLE_SANDBOX:-1}

if [[ -n $own ]]; then
    exec "$bin/veskcrateforge" "$@"
fi

# ---- try it: sandbox, throw-away home ---------------------------------------------------
tryit=$(mktemp -d "${TMPDIR:-/tmp}/kyt-tryit-XXXXXX")
home=$tryit/home
sandbox=$tryit/sandbox
cleanup() {
    if [[ -f $sandbox/.vesk-sandbox ]]; then
        "$bin/vesk-sandbox" down --quiet --dir "$sandbox" || note "the sandbox in $sandbox did not stop"
    fi
    rm -rf --one-file-system "$tryit"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
mkdir -m 0700 "$home" "$home/.ssh"
mkdir -p "$home/.veskCrateforge"

# Why the sandbox cannot start here; empty when it can try.
why=
if [[ $(id -u) != 0 ]]; then
    why="it needs root (namespaces, mounts, a network interface): run this as root or with sudo"
else
    for c in unshare nsenter setpriv ip ssh-keygen perl /usr/sbin/sshd /usr/sbin/atd; do
        command -v "$c" >/dev/null || { why="missing program: $c"; break; }
    done
fi
if [[ -z $why ]]; then
    note "starting the sandbox (a simulated vesk server) ..."
    # up ends by itself when the namespace does not come up; timeout is the last guard.
    if ! timeout 120 "$bin/vesk-sandbox" up --dir "$sandbox" --netns --owner $$ --quiet \
        >/dev/null 2>"$tryit/up.log"; then
        why="sandbox up failed: $(tail -n 8 "$tryit/up.log")"
    fi
fi

# Obfuscation of the stored passwords (as the workbench's Helper::encrypt): code points
# XOR the login name, repeated; UTF-8, Base64, hexadecimal.
obfuscate() { # text
    local key=${LOGNAME:-${USER:-${LNAME:-${USERNAME:-}}}}
    printf '%s\n%s\n' "$1" "$key" | perl -CS -MMIME::Base64 -e '
        chomp(my $t = <STDIN>); chomp(my $k = <STDIN>);
        my $o = $t;
        if (length $k) { $o = join "", map { chr(ord(substr($t, $_, 1)) ^ ord(substr($k, $_ % length $k, 1))) } 0 .. length($t) - 1 }
        utf8::encode($o);
        print unpack("H*", encode_base64($o, ""));'
}

if [[ -n $why ]]; then
    note "the sandbox cannot start here: $why"
    note "starting the workbench in offline mode (throw-away settings, no server)"
    # A loopback port nothing listens on: the online check fails at once.
    port=1
    while (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do port=$((port + 1)); done
    mkdir -p "$home/workbench"
    cp -R simserver/fixtures/default/packages/kyt-demo "$home/workbench/"
    cat >"$home/.veskCrateforge/config-new.ini" <<EOF
[server]
name = 127.0.0.1
sshport = $port

[package]
dev_dir = $home/workbench
EOF
else
    # shellcheck disable=SC1091
    . "$sandbox/connection.env"
    printf '%s\n' "$VESK_SANDBOX_KNOWN_HOSTS_LINE" >"$home/.ssh/known_hosts"
    workbench=$VESK_SANDBOX_STATE/workbench
    cat >"$home/.veskCrateforge/config-new.ini" <<EOF
[server]
name = $VESK_SANDBOX_HOST
user = $VESK_SANDBOX_USER
pass = $(obfuscate "$VESK_SANDBOX_PASSWORD")
rootpw = $(obfuscate "$VESK_SANDBOX_ROOT_PASSWORD")
age = True
sudo = True
sshport = $VESK_SANDBOX_PORT
usekeyfile = True
keyfilename = $VESK_SANDBOX_KEY
is_vesk41 = True
wb_new = True

[package]
dev_dir = $workbench
local_share_base = $workbench
usedepotfuncs = True
EOF
    note "sandbox running: vesk server $VESK_SANDBOX_HOST (SSH as $VESK_SANDBOX_USER, host key $VESK_SANDBOX_HOST_KEY_FINGERPRINT)"
    note "development folder $workbench (sample package kyt-demo); state in $VESK_SANDBOX_STATE/sim"
    note "the sandbox stops when the workbench ends"
fi

# Not exec: the sandbox and the throw-away home go when the workbench ends. It runs as a
# child that a signal to this script ends too (then the sandbox goes as well).
HOME=$home "$bin/veskcrateforge" "$@" <&0 &
child=$!
trap 'kill -TERM "$child" 2>/dev/null || true' INT TERM HUP
status=0
while :; do
    wait "$child" && status=0 || status=$?
    kill -0 "$child" 2>/dev/null || break # a trapped signal interrupted the wait
done
exit "$status"
