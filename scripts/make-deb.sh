#!/usr/bin/env bash
# Builds the Debian package kelbris_<version>_<arch>.deb from the tree.
#
#   scripts/make-deb.sh [BUILD_DIR [OUT_DIR]]
#
# BUILD_DIR (default build-deb) is configured as a Release build installed under
# /usr (settings in /etc), unless it is configured already; a tree configured
# for another prefix is refused, because the install paths are compiled into the
# programs. A configured tree (the main build) keeps its build type. The package
# is written to OUT_DIR (default: the tree's root) and its name printed on the
# last line.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$here/build-deb}"
out="${2:-$here}"
mkdir -p "$out"
build="$(mkdir -p "$build" && cd "$build" && pwd)"
out="$(cd "$out" && pwd)"

# What the build needs, installed when missing (as run.sh does).
source "$here/scripts/deps.sh"
kelbris_install_packages "${KELBRIS_BUILD_PACKAGES[@]}" dpkg-dev
for tool in cmake dpkg-deb dpkg-shlibdeps dpkg-architecture; do
  if ! command -v "$tool" >/dev/null; then
    echo "make-deb.sh: falta o programa $tool (pacotes cmake e dpkg-dev)" >&2
    exit 1
  fi
done

cache_value() {
  sed -n "s/^$1:[A-Z]*=//p" "$build/CMakeCache.txt"
}

if [ ! -f "$build/CMakeCache.txt" ]; then
  launcher=()
  if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
  fi
  cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DKELBRIS_TESTS=OFF -DKELBRIS_BENCH=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr "${launcher[@]}" >&2
fi
# Under /usr, the settings' place compiled in is /etc/talixa.
sysconfdir="$(cache_value CMAKE_INSTALL_SYSCONFDIR)"
if [ "$(cache_value CMAKE_INSTALL_PREFIX)" != /usr ] || { [ "$sysconfdir" != etc ] && [ "$sysconfdir" != /etc ]; }; then
  echo "make-deb.sh: $build não foi configurado com -DCMAKE_INSTALL_PREFIX=/usr" >&2
  exit 1
fi

# Only what the package carries: the programs, the synthesizer library and the
# voice data (made by the build).
cmake --build "$build" -j "$(nproc)" --target kelbris kelbris-dump fala g2p marela-pho \
  talixa-mbrola talixa_mbrola_lib voice marela-voice >&2

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:[A-Z]*=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || version="$(grep -m1 -o 'project(kelbris VERSION [0-9.]*' "$here/CMakeLists.txt" | awk '{ print $3 }')"
arch="$(dpkg --print-architecture)"
multiarch="$(dpkg-architecture -qDEB_HOST_MULTIARCH)"
name="kelbris_${version}_${arch}"
maintainer="${DEBFULLNAME:-KELBRIS developers} <${DEBEMAIL:-kelbris@example.org}>"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# Staged as dpkg-shlibdeps expects a package being built: debian/<package>.
root="$work/debian/kelbris"

DESTDIR="$root" cmake --install "$build" >/dev/null
# The header is for programs built against the library: not part of the reader.
rm -rf "$root/usr/include"
# A tree whose settings rule still installs under the prefix.
if [ -f "$root/usr/etc/talixa/TALIXA.INI" ] && [ ! -f "$root/etc/talixa/TALIXA.INI" ]; then
  mkdir -p "$root/etc/talixa"
  mv "$root/usr/etc/talixa/TALIXA.INI" "$root/etc/talixa/"
fi
rm -rf "$root/usr/etc"

for f in usr/bin/kelbris usr/bin/kelbris-dump usr/bin/fala usr/bin/g2p usr/bin/marela-pho \
         usr/bin/talixa-mbrola "usr/lib/$multiarch/libtalixa-mbrola.so" etc/talixa/TALIXA.INI \
         usr/share/talixa/marelatts/br4 usr/share/applications/kelbris.desktop; do
  if [ ! -f "$root/$f" ]; then
    echo "make-deb.sh: a instalação não trouxe /$f" >&2
    exit 1
  fi
done

# Programs and library without their symbols, as Debian ships them.
elves=()
while IFS= read -r -d '' f; do
  if [ "$(head -c 4 "$f" | od -An -c | tr -d ' ')" = '177ELF' ]; then elves+=("$f"); fi
done < <(find "$root" -type f -print0)
for f in "${elves[@]}"; do
  strip --strip-unneeded --remove-section=.comment --remove-section=.note "$f"
done

# Manual pages compressed, as Debian ships them (gzip -9n: no name nor time, so
# two builds give the same bytes).
if [ -d "$root/usr/share/man" ]; then
  find "$root/usr/share/man" -type f ! -name '*.gz' -exec gzip -9n {} +
fi

# The example and the documentation (the desktop entry comes with the install).
install -Dm644 "$here/examples/demo.pptx" "$root/usr/share/kelbris/examples/demo.pptx"
doc="$root/usr/share/doc/kelbris"
install -Dm644 "$here/scripts/debian/copyright" "$doc/copyright"
install -Dm644 "$here/README.md" "$doc/README.md"
ln -s ../../kelbris/examples "$doc/examples"
# The version has no Debian revision (the package is native): changelog.gz.
sed -e "s/@VERSION@/$version/" -e "s|@MAINTAINER@|$maintainer|" "$here/scripts/debian/changelog" |
  gzip -9n > "$doc/changelog.gz"
chmod 644 "$doc/changelog.gz"
# A reproducible date for every file: the last change of the tree.
stamp="$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)"
find "$root" -exec touch -h -d "@$stamp" {} +

# Depends from the libraries the programs and the library link against.
printf 'Source: kelbris\n\nPackage: kelbris\nArchitecture: any\n' > "$work/debian/control"
mkdir -p "$root/DEBIAN"
shlibs="$(cd "$work" && dpkg-shlibdeps -O -l"$root/usr/lib/$multiarch" "${elves[@]#"$work/"}" 2>"$work/shlibdeps.err")" || {
  cat "$work/shlibdeps.err" >&2
  exit 1
}
cat "$work/shlibdeps.err" >&2
depends="${shlibs#shlibs:Depends=}"
size="$(du -sk --exclude=DEBIAN "$root" | cut -f1)"

sed -e "s/@VERSION@/$version/" -e "s/@ARCH@/$arch/" -e "s|@MAINTAINER@|$maintainer|" -e "s/@DEPENDS@/$depends/" -e "s/@SIZE@/$size/" \
  "$here/scripts/debian/control" > "$root/DEBIAN/control"
install -m644 "$here/scripts/debian/conffiles" "$root/DEBIAN/conffiles"
install -m644 "$here/scripts/debian/triggers" "$root/DEBIAN/triggers"
# Configuration files are checked by their own means, not listed here.
(cd "$root" && find . \( -path ./DEBIAN -o -path ./etc \) -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z |
  xargs -0 md5sum) > "$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/md5sums"

dpkg-deb --root-owner-group -Zxz --build "$root" "$out/$name.deb" >&2
echo "$out/$name.deb"
