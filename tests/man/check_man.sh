#!/usr/bin/env bash
# The manual pages: every page of man/ is formatted by man(1) with its warnings
# on and must give none; every key of the installed TALIXA.INI is described in
# both talixa.ini(5) pages; every environment variable the programs read is
# described in the pages of each language. Exit 77 (skipped) without man.
# Usage: check_man.sh SOURCE_DIR
src="${1:?source directory}"
command -v man >/dev/null || { echo "man is not installed (Debian: man-db, groff-base)"; exit 77; }
status=0
fail() { echo "FAIL: $*"; status=1; }

pages=("$src"/man/en/*.[0-9] "$src"/man/pt_BR/*.[0-9])
[ ${#pages[@]} -ge 8 ] || fail "expected 4 pages in each of man/en and man/pt_BR, found ${#pages[@]}"
for page in "${pages[@]}"; do
  # man passes the page through preconv (UTF-8), tbl and troff -ww.
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$page: $warnings"
  # Lines beginning with a quote or a blank are roff traps; an empty line is one too.
  if grep -nE "^(\\s|')" "$page" | grep -v "^[0-9]*:'\\\\\"" >/dev/null || grep -n '^$' "$page" >/dev/null; then
    fail "$page: a line begins with a blank or a quote, or is empty"
  fi
done
for page in kelbris.1 fala.1 kelbris-dump.1 talixa.ini.5; do
  for lang in en pt_BR; do [ -f "$src/man/$lang/$page" ] || fail "missing man/$lang/$page"; done
done

# Every section and key of the installed TALIXA.INI. Numbered keys (DIFONES1...)
# are described once, as DIFONESn.
while IFS= read -r line; do
  case "$line" in
    \[*\]) word="${line%%]*}]"; word="\\[${word:1:-1}\\]" ;;
    [A-Z]*=*) word="${line%%=*}"; word="${word%%[0-9]}"; word="${word//./\\.}" ;;
    *) continue ;;
  esac
  for lang in en pt_BR; do
    grep -q -- "$word" "$src/man/$lang/talixa.ini.5" || fail "man/$lang/talixa.ini.5 does not describe ${word//\\/}"
  done
done < <(tr -d '\r' < "$src/data/TALIXA.INI")

# Every variable read with getenv() in the sources (USER only names the
# Speech Dispatcher client).
vars="$(grep -rhoE 'getenv\("[A-Z_]+"\)' "$src/src" "$src/tools" | sed -E 's/.*"(.*)".*/\1/' | sort -u)"
[ -n "$vars" ] || fail "no getenv() found in the sources"
for v in $vars; do
  [ "$v" = USER ] && continue
  for lang in en pt_BR; do
    cat "$src"/man/$lang/*.[0-9] | grep -q -- "$v" || fail "no page of man/$lang describes \$$v"
  done
done
[ $status -eq 0 ] && echo "every manual page is clean"
exit $status
