#!/usr/bin/env bash
# Builds the Debian package of a build folder (cpack -G DEB into a temporary folder) and checks
# its metadata and contents: manual page, bash completion, machine-readable copyright, a
# compressed changelog whose newest entry is this version, a maintainer with a name, a
# description with synopsis and body, no maintainer scripts or triggers (nothing to run: the
# plug-in below /usr/lib/veskcrateforge needs no ldconfig); installed with dpkg into a root of
# its own, the help viewer leaves it as dpkg installed it. Runs lintian when it is installed
# and fails on its errors.
# Usage: check-deb.sh <build folder>
set -euo pipefail
build="$(readlink -f "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack"; }
debs=("$work"/*.deb)
[ "${#debs[@]}" -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one .deb in $work"
deb="${debs[0]}"
field() { dpkg-deb -f "$deb" "$1"; }

version="$(field Version)"
[[ "$(field Maintainer)" =~ ^[^\<]*[A-Za-z][^\<]*\ \<[^@\>]+@[^\>]+\>$ ]] || fail "Maintainer without a name: $(field Maintainer)"
description="$(field Description)"
[ "$(printf '%s\n' "$description" | wc -l)" -ge 2 ] || fail "Description without a body: $description"

dpkg-deb -c "$deb" | awk '{ print $6 }' >"$work/files"
for f in ./usr/share/man/man1/veskcrateforge.1.gz ./usr/share/bash-completion/completions/veskcrateforge \
         ./usr/share/doc/veskcrateforge/copyright ./usr/share/doc/veskcrateforge/changelog.gz \
         ./usr/lib/veskcrateforge/veskcrateforge ./usr/bin/veskcrateforge \
         ./usr/lib/veskcrateforge/libveskcrateforge-gui.so ./usr/lib/veskcrateforge/libveskcrateforge-web.so; do
  grep -qxF "$f" "$work/files" || fail "$f is not in the package"
done

dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm triggers; do
  [ ! -e "$work/control/$script" ] || fail "the package has a $script: $(cat "$work/control/$script")"
done

dpkg-deb -x "$deb" "$work/root"
head -n1 "$work/root/usr/share/doc/veskcrateforge/copyright" |
  grep -qxF 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' || fail "copyright format"
first="$(zcat "$work/root/usr/share/doc/veskcrateforge/changelog.gz" | head -n1)"
[[ "$first" == "veskcrateforge ($version) "* ]] ||
  fail "the newest changelog entry is not version $version (resources/debian/changelog): $first"

# Installed with dpkg into a root of its own (its own database; the dependencies are this
# machine's): running the help viewer as the installing user changes nothing that dpkg --verify
# sees, and dpkg -r leaves no file of the package behind.
sysroot="$work/sysroot"
mkdir -p "$sysroot/var/lib/dpkg/info" "$sysroot/var/lib/dpkg/updates"
: >"$sysroot/var/lib/dpkg/status"
dpkgr() { dpkg --root="$sysroot" --force-not-root --force-depends --log=/dev/null "$@"; }
dpkgr -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -i"; }
mkdir -p "$work/home" "$work/run" && chmod 700 "$work/run"
HOME="$work/home" XDG_RUNTIME_DIR="$work/run" QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
  QTWEBENGINE_DISABLE_SANDBOX=1 KYT_HELP_SCREENSHOT="$work/help.png" \
  "$sysroot/usr/bin/veskcrateforge-help" >"$work/help.log" 2>&1 ||
  { cat "$work/help.log" >&2; fail "the installed help viewer did not show the manual"; }
dpkgr --verify veskcrateforge >&2 || fail "dpkg --verify reports changed files after the help viewer ran"
dpkgr -r veskcrateforge >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log" >&2; fail "dpkg -r"; }
left="$(cd "$sysroot" && find . -path ./var -prune -o -not -type d -print)"
[ -z "$left" ] || fail "dpkg -r left files behind: $left"
[ ! -e "$sysroot/usr/lib/veskcrateforge" ] || fail "dpkg -r left /usr/lib/veskcrateforge behind"

if command -v lintian >/dev/null; then
  # Errors fail; warnings and notes are shown.
  lintian --fail-on error --tag-display-limit 0 "$deb" >"$work/lintian.txt" 2>&1 ||
    { cat "$work/lintian.txt" >&2; fail "lintian reports errors"; }
  cat "$work/lintian.txt"
else
  echo "lintian is not installed: skipped"
fi
echo "package OK: $(basename "$deb")"
