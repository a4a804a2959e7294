#!/usr/bin/env bash
# Installs the build into a temporary prefix, moves the prefix elsewhere and checks that the
# installed workbench finds its ui/ and help/ folders below KYT_BASE, that the desktop
# entries name programs and icons that exist, that the manual page renders and the bash
# completion loads, that the console mode runs, and that running the programs (the help
# viewer too, as the user who installed them) leaves every byte of the installed tree as it was.
# Usage: check-install.sh <build folder>
set -euo pipefail
build="$1"
work="$(mktemp -d)"
pid=""
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/first" >/dev/null
mv "$work/first" "$work/prefix" # the installed tree does not depend on where it was put
p="$work/prefix"
prog="$p/lib/veskcrateforge"
for f in "$prog/veskcrateforge" "$prog/veskcrateforge-help" "$prog/libveskcrateforge-gui.so" \
         "$prog/libveskcrateforge-web.so" \
         "$prog/ui/stylesheet.qss" "$prog/help/veskcrateforge.qhc" "$prog/help/veskcrateforge.qch"; do
  [ -f "$f" ] || fail "missing $f"
done
[ "$(readlink -f "$p/bin/veskcrateforge")" = "$(readlink -f "$prog/veskcrateforge")" ] || fail "bin link"
[ ! -e "$prog/help/.veskcrateforge" ] || fail "a full-text index of the build tree was installed"

for desktop in "$p"/share/applications/*.desktop; do
  exe="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")"
  icon="$(sed -n 's/^Icon=//p' "$desktop")"
  [ -x "$p/bin/$exe" ] || fail "$desktop: no program $exe"
  ls "$p/share/icons/hicolor/"*/apps/"$icon".* >/dev/null 2>&1 || fail "$desktop: no icon $icon"
  if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
done
[ -f "$p/share/icons/hicolor/48x48/apps/veskcrateforge.png" ] || fail "48x48 icon"

doc="$p/share/doc/veskcrateforge"
for f in "$doc/copyright" "$doc/changelog.gz" "$p/share/bash-completion/completions/veskcrateforge"; do
  [ -f "$f" ] || fail "missing $f"
done
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$doc/copyright" ||
  fail "copyright is not in the machine-readable format"
man="$p/share/man/man1/veskcrateforge.1.gz"
[ "$(readlink "$p/share/man/man1/veskcrateforge-help.1.gz")" = veskcrateforge.1.gz ] || fail "man page link"
MANWIDTH=80 man -l "$man" >"$work/man.txt" 2>&1 || fail "man -l $man failed"
grep -q "^EXIT STATUS" "$work/man.txt" && grep -q "veskcrateforge --no-gui --path=testpak" "$work/man.txt" ||
  { cat "$work/man.txt" >&2; fail "man -l $man does not show the page"; }
bash -c 'source "$1" && complete -p veskcrateforge' _ "$p/share/bash-completion/completions/veskcrateforge" \
  >/dev/null || fail "no completion for veskcrateforge after sourcing the installed one"

# Every file, folder and link of the installed tree with its bytes, mode and target.
snapshot() {
  (cd "$p" && find . -printf '%y %m %p -> %l\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum)
}
snapshot >"$work/tree.before"

export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
set +e
"$p/bin/veskcrateforge" -q
code=$?
set -e
[ "$code" -eq 54 ] || fail "console run ended with $code, expected 54 (no project)"

# GUI start through the link: the style sheet comes from the moved prefix.
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QTWEBENGINE_DISABLE_SANDBOX=1 \
  "$p/bin/veskcrateforge" --log-level DEBUG >"$work/gui.log" 2>&1 &
pid=$!
want="Stylesheet successfully loaded: $prog/ui/stylesheet.qss"
for _ in $(seq 1 100); do
  grep -qF "$want" "$work/gui.log" && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill "$pid" 2>/dev/null || true
wait "$pid" 2>/dev/null || true
pid=""
grep -qF "$want" "$work/gui.log" || { cat "$work/gui.log" >&2; fail "style sheet not loaded from the prefix"; }

# The web views come with their plug-in on first use: the manual from the workbench's Help.
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QTWEBENGINE_DISABLE_SANDBOX=1 KYT_EXIT_WHEN_PAINTED=1 \
  KYT_OPEN_HELP_WHEN_PAINTED="$work/help-opening.txt" "$p/bin/veskcrateforge" >"$work/gui-help.log" 2>&1 ||
  { cat "$work/gui-help.log" >&2; fail "the workbench ended with an error after opening the manual"; }
grep -qx "mapped_after=1" "$work/help-opening.txt" 2>/dev/null ||
  { cat "$work/gui-help.log" >&2; fail "the workbench did not load the web views from the prefix"; }

# The help viewer as the user who installed it (who may write the tree): it shows the manual
# and keeps its collection and search index in the user's cache.
QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software QTWEBENGINE_DISABLE_SANDBOX=1 \
  KYT_HELP_SCREENSHOT="$work/help.png" "$p/bin/veskcrateforge-help" >"$work/help.log" 2>&1 ||
  { cat "$work/help.log" >&2; fail "the help viewer did not show the manual"; }
ls "$HOME/.cache/vesk Crateforge/vesk Crateforge/help/"*/veskcrateforge.qhc >/dev/null 2>&1 ||
  fail "no help collection in the user's cache"
snapshot >"$work/tree.after"
diff "$work/tree.before" "$work/tree.after" >&2 || fail "running the programs changed the installed tree"
echo "install layout OK: $p"
