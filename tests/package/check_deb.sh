#!/usr/bin/env bash
# Builds the Debian package with scripts/make-deb.sh and checks what it carries:
# the file list, the fields of its control file, the conffile, the desktop entry
# and, when lintian is installed, that lintian finds no error.
#
#   check_deb.sh SOURCE_DIR BUILD_DIR
#
# BUILD_DIR is reused when it is configured for /usr (the install paths are
# compiled into the programs); otherwise the package is built in BUILD_DIR/package.
# Exits 77 (skipped) without dpkg-deb.
set -euo pipefail
src="$1"
build="$2"
if ! command -v dpkg-deb >/dev/null || ! command -v dpkg-shlibdeps >/dev/null; then
  echo "dpkg-deb or dpkg-shlibdeps missing: skipped"
  exit 77
fi
if [ "$(sed -n 's/^CMAKE_INSTALL_PREFIX:[A-Z]*=//p' "$build/CMakeCache.txt")" != /usr ]; then
  build="$build/package"
fi
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

deb="$("$src/scripts/make-deb.sh" "$build" "$out" | tail -n 1)"
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The file list.
dpkg-deb -c "$deb" > "$out/contents"
files="$(awk '{ print $6 }' "$out/contents" | sed 's|^\./|/|')"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
for f in /usr/bin/kelbris /usr/bin/kelbris-dump /usr/bin/fala /usr/bin/g2p /usr/bin/marela-pho \
         /usr/bin/talixa-mbrola "/usr/lib/$multiarch/libtalixa-mbrola.so" /etc/talixa/TALIXA.INI \
         /usr/share/talixa/marelatts/br4 /usr/share/talixa/marelatts/portug.dfn \
         /usr/share/talixa/marelatts/portug.pro /usr/share/talixa/marelatts/portug.nrl \
         /usr/share/talixa/som/difones/DIFONES3.DIF /usr/share/talixa/som/difones/DIFONES3.IND \
         /usr/share/talixa/som/difones/regras.rgr /usr/share/applications/kelbris.desktop \
         /usr/share/talixa/kelbris/kelbris-office-bridge.py \
         /usr/share/kelbris/examples/demo.pptx /usr/share/doc/kelbris/copyright \
         /usr/share/doc/kelbris/changelog.gz /usr/share/doc/kelbris/examples \
         /usr/share/man/man1/kelbris.1.gz /usr/share/man/pt_BR/man1/kelbris.1.gz \
         /usr/share/man/man5/talixa.ini.5.gz /usr/share/man/pt_BR/man5/talixa.ini.5.gz; do
  grep -qxF "$f" <<<"$files" || fail "the package lacks $f"
done
# Nothing outside the system's places, nothing of the build.
while IFS= read -r f; do
  case "$f" in
    /usr/local/* | /usr/etc/* | /usr/include/* | /usr/lib/debug/* | *build*) fail "the package carries $f" ;;
  esac
done <<<"$files"
grep -q '^l.* \./usr/share/doc/kelbris/examples -> \.\./\.\./kelbris/examples$' "$out/contents" ||
  fail "/usr/share/doc/kelbris/examples is not a link to /usr/share/kelbris/examples"
awk '$2 != "root/root" { print }' "$out/contents" | grep -q . && fail "files not owned by root"

# The control fields.
field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kelbris ] || fail "Package is $(field Package)"
version="$(grep -m1 -o 'project(kelbris VERSION [0-9.]*' "$src/CMakeLists.txt" | awk '{ print $3 }')"
[ "$(field Version)" = "$version" ] || fail "Version is $(field Version), not $version"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "Architecture is $(field Architecture)"
depends="$(field Depends)"
depends_names="$(sed -e 's/ ([^)]*)//g' -e 's/, */\n/g' <<<"$depends")"
for p in libc6 libstdc++6 libsdl2-2.0-0 libzip4 libpugixml1v5; do
  grep -qxF "$p" <<<"$depends_names" || fail "Depends lacks $p: $depends"
done
for p in speech-dispatcher libreoffice; do
  grep -q "$p" <<<"$depends" && fail "Depends requires $p, which the program runs without: $depends"
done
grep -q 'speech-dispatcher' <<<"$(field Recommends)" || fail "Recommends lacks speech-dispatcher"
grep -q 'libespeak-ng1' <<<"$(field Recommends)" || fail "Recommends lacks libespeak-ng1"
grep -q 'fonts-dejavu-core' <<<"$(field Recommends)" || fail "Recommends lacks fonts-dejavu-core (the window's fallback font)"
grep -q 'libreoffice-impress' <<<"$(field Suggests)" || fail "Suggests lacks libreoffice-impress"
grep -q 'python3-uno' <<<"$(field Suggests)" || fail "Suggests lacks python3-uno (the slides shown with LibreOffice)"

# The settings file is a conffile, so that an upgrade keeps the user's changes.
mkdir -p "$out/control"
dpkg-deb -e "$deb" "$out/control"
[ "$(cat "$out/control/conffiles")" = /etc/talixa/TALIXA.INI ] || fail "conffiles: $(cat "$out/control/conffiles")"
grep -q '^activate-noawait ldconfig$' "$out/control/triggers" || fail "no ldconfig trigger for the library"

# The desktop entry opens a presentation in the console's own window.
mkdir -p "$out/root"
dpkg-deb -x "$deb" "$out/root"
desktop="$out/root/usr/share/applications/kelbris.desktop"
for line in 'Exec=kelbris --console window %f' 'Terminal=false' 'Name=KELBRIS'; do
  grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done
grep -q '^MimeType=.*application/vnd.openxmlformats-officedocument.presentationml.presentation;' "$desktop" ||
  fail "the desktop entry does not open .pptx"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$desktop" || fail "desktop-file-validate"
fi
cmp -s "$out/root/usr/share/kelbris/examples/demo.pptx" "$src/examples/demo.pptx" || fail "demo.pptx differs"

if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" 2>/dev/null > "$out/lintian" || true
  cat "$out/lintian"
  grep -q '^E: ' "$out/lintian" && fail "lintian reports errors"
else
  echo "lintian not installed: its checks were not run"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed for $deb"
  exit 1
fi
echo "OK: $deb"
