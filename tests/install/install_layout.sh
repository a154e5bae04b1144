#!/usr/bin/env bash
# `cmake --install BUILD --prefix P` into a scratch DESTDIR: the settings land
# where the program reads them (/etc/talixa for /usr, never /usr/etc/talixa;
# <prefix>/etc/talixa for /usr/local) and the manual pages in man1, man5 and
# pt_BR/man1, pt_BR/man5. Only the settings and man components are installed, so
# the programs need not be built.
# Usage: install_layout.sh BUILD_DIR
build="${1:?build directory}"
root="$(mktemp -d "${TMPDIR:-/tmp}/kelbris-install-XXXXXX")"
trap 'rm -rf "$root"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

install_into() {  # DESTDIR PREFIX
  for component in settings man; do
    DESTDIR="$1" cmake --install "$build" --prefix "$2" --component "$component" >"$root/log" 2>&1 \
      || { cat "$root/log"; fail "cmake --install --prefix $2 --component $component failed"; }
  done
}

# prefix | where TALIXA.INI must be | where it must not be
cases=(
  "/usr|/etc/talixa/TALIXA.INI|/usr/etc/talixa"
  "/usr/local|/usr/local/etc/talixa/TALIXA.INI|/etc/talixa"
  "/opt/kelbris|/etc/opt/kelbris/talixa/TALIXA.INI|/opt/kelbris/etc/talixa"
)
for c in "${cases[@]}"; do
  IFS='|' read -r prefix settings absent <<<"$c"
  dest="$root/dest${prefix//\//_}"
  install_into "$dest" "$prefix"
  [ -f "$dest$settings" ] || fail "prefix $prefix: no $settings ($(cd "$dest" && find . -name TALIXA.INI))"
  [ ! -e "$dest$absent" ] || fail "prefix $prefix: settings installed in $absent"
  for page in man1/kelbris.1 man1/fala.1 man1/kelbris-dump.1 man5/talixa.ini.5; do
    for dir in "$prefix/share/man" "$prefix/share/man/pt_BR"; do
      [ -f "$dest$dir/$page" ] || fail "prefix $prefix: no $dir/$page"
    done
  done
  # The Portuguese page is the Portuguese one.
  grep -q '^\.SH NOME' "$dest$prefix/share/man/pt_BR/man1/kelbris.1" 2>/dev/null \
    || fail "prefix $prefix: pt_BR/man1/kelbris.1 is not in Portuguese"
  grep -q '^\.SH NAME' "$dest$prefix/share/man/man1/kelbris.1" 2>/dev/null \
    || fail "prefix $prefix: man1/kelbris.1 is not in English"
done
[ $status -eq 0 ] && echo "the install layout is right"
exit $status
