#!/usr/bin/env bash
# The manual page and the bash completion against the program: both name exactly the options
# that `veskcrateforge --help` lists (an option added to one side only fails here, named), the
# page renders without warnings, and the completion completes options, their values and the
# package folders of the development folder.
# Usage: check-docs.sh <program> <manual page source> <completion script>
set -euo pipefail
prog="$(readlink -f "$1")" page="$(readlink -f "$2")" completion="$(readlink -f "$3")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# Option rows of --help: "  -p PATH, --path PATH   text"; only the names before the text.
HOME="$work" "$prog" --help >"$work/help.txt"
sed -n '/^options:/,/^$/p' "$work/help.txt" |
  grep -oP '^  \K(?:--?[A-Za-z][A-Za-z-]*(?: (?:\{[^}]*\}|\[[A-Z_]+\]|[A-Z_]+)|=[^ ,]+|\[=[^]]+\])?(?:, |(?= |$)))+' |
  grep -oP '(?:^|, )\K--?[A-Za-z][A-Za-z-]*' | sort -u >"$work/help.opts"
[ -s "$work/help.opts" ] || fail "no options found in --help"

# The page: the tags of the OPTIONS section (the line after each .TP).
sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$page" | awk 'tp { print; tp = 0 } /^\.TP/ { tp = 1 }' |
  sed 's/\\//g' | grep -oP '(?:^\.BR |[ "])\K--?[A-Za-z][A-Za-z-]*' | sort -u >"$work/page.opts"

# The completion: what it offers for a lone "-".
bash -c 'source "$1"; COMP_WORDS=(veskcrateforge -); COMP_CWORD=1; _veskcrateforge; printf "%s\n" "${COMPREPLY[@]}"' \
  _ "$completion" | sort -u >"$work/completion.opts"

status=0
for side in page completion; do
  name="the manual page"
  [ "$side" = completion ] && name="the bash completion"
  missing="$(comm -23 "$work/help.opts" "$work/$side.opts" | tr '\n' ' ')"
  extra="$(comm -13 "$work/help.opts" "$work/$side.opts" | tr '\n' ' ')"
  [ -z "$missing" ] || { echo "FAIL: in --help but not in $name: $missing" >&2; status=1; }
  [ -z "$extra" ] || { echo "FAIL: in $name but not in --help: $extra" >&2; status=1; }
done
[ "$status" -eq 0 ] || exit 1

# The page renders, without warnings of the formatter.
if command -v man >/dev/null; then
  MANWIDTH=80 man --warnings -l "$page" >"$work/page.txt" 2>"$work/page.err" || fail "man -l $page failed"
  [ ! -s "$work/page.err" ] || { cat "$work/page.err" >&2; fail "the manual page gives warnings"; }
  grep -q "EXIT STATUS" "$work/page.txt" || fail "the rendered page has no EXIT STATUS"
fi

# Values and package folders: --build=<tab>, --log-level I<tab>, --path <tab> with dev_dir.
mkdir -p "$work/.veskCrateforge" "$work/dev/testpak/VESK" "$work/dev/other/VESK" "$work/dev/notapackage"
printf '[package]\ndev_dir = %s\n' "$work/dev" >"$work/.veskCrateforge/config-new.ini"
complete_words() { # words... (the last one is completed)
  HOME="$work" bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _veskcrateforge
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$completion" veskcrateforge "$@"
}
(cd "$work" && [ "$(complete_words --build = re)" = "rebuild " ]) || fail "--build=re"
(cd "$work" && [ "$(complete_words --log-level SSH)" = "SSH SSHINFO " ]) || fail "--log-level SSH"
got="$(cd / && complete_words --path te)"
[ "$got" = "testpak " ] || fail "--path te offered '$got', expected the package folder testpak"
got="$(cd / && complete_words --dev-dir "$work/dev" -p '')"
case "$got" in *other*testpak*) ;; *) fail "--dev-dir DIR -p offered '$got'" ;; esac
case "$got" in *notapackage*) fail "--path offered a folder without VESK: '$got'" ;; esac
echo "manual page and completion agree with --help: $(tr '\n' ' ' <"$work/help.opts")"
