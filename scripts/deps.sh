# Installs the Debian packages named in the arguments that are not installed yet.
# Sourced by run.sh and test.sh; works as root or through sudo.
kelbris_install_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then
    sudo="sudo"
  fi
  echo "Instalando pacotes: ${missing[*]}" >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2
}

# The packages the program is built with.
KELBRIS_BUILD_PACKAGES=(g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev libsdl2-dev libzip-dev libpugixml-dev pkg-config libespeak-ng-dev espeak-ng-data libncurses-dev)
# What the tests need besides.
KELBRIS_TEST_PACKAGES=(tmux python3 libreoffice-impress speech-dispatcher speech-dispatcher-espeak-ng speech-dispatcher-audio-plugins wbrazilian dpkg-dev lintian desktop-file-utils)

# Configures (once) and builds one target in <source>/build, incrementally.
kelbris_configure_and_build() {
  local src="$1" target="$2"
  if [ ! -f "$src/build/CMakeCache.txt" ]; then
    # Configured for /usr, as the Debian package installs it (scripts/make-deb.sh
    # reuses the tree); the build tree's programs find their data beside them.
    cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  fi
  cmake --build "$src/build" --target "$target" -j "$(nproc)"
}
