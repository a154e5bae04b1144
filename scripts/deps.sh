# Installs the Debian packages named in the arguments that are not installed yet,
# and configures and builds the program. Sourced by run.sh, test.sh and
# fuzz/run.sh; installs as root or through sudo, and says in Portuguese what to do
# when neither is possible.
kelbris_install_packages() {
  local missing=()
  local p
  for p in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      kelbris_cannot_install "este usuário não é root e o comando sudo não está instalado" "${missing[@]}"
      return 1
    fi
    sudo=(sudo)
  fi
  echo "Instalando pacotes: ${missing[*]}" >&2
  if ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q >&2 ||
     ! "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" >&2; then
    if [ ${#sudo[@]} -gt 0 ]; then
      kelbris_cannot_install "o sudo não deixou este usuário instalar" "${missing[@]}"
    else
      kelbris_cannot_install "o apt-get falhou (veja acima)" "${missing[@]}"
    fi
    return 1
  fi
}

# Tells, in Portuguese, why the packages could not be installed and how to do it.
kelbris_cannot_install() {
  local reason="$1"
  shift
  {
    echo "Faltam pacotes do Debian e não foi possível instalá-los: $reason."
    echo "Rode como root, ou instale: apt-get install $*"
    echo "(por exemplo: su -c 'apt-get install $*')"
  } >&2
}

# The packages the program is built with.
KELBRIS_BUILD_PACKAGES=(g++ cmake make libsdl2-dev libzip-dev libpugixml-dev pkg-config libespeak-ng-dev espeak-ng-data libncurses-dev libsdl2-ttf-dev libfontconfig1-dev)
# What the tests and benchmarks need besides.
KELBRIS_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev tmux python3 libreoffice-impress python3-uno xvfb xauth speech-dispatcher speech-dispatcher-espeak-ng speech-dispatcher-audio-plugins wbrazilian man-db groff-base dpkg-dev lintian desktop-file-utils xdotool fonts-dejavu-core)

# The value of a cached CMake option in <build>; empty when not configured.
kelbris_cached_option() {
  local build="$1" name="$2"
  [ -f "$build/CMakeCache.txt" ] || return 0
  sed -n "s/^$name:BOOL=//p" "$build/CMakeCache.txt"
}

# Builds only the program (no tests, no benchmarks) in <source>/build, quietly:
# the output goes to build/build.log and is shown only when the build fails. A
# tree configured for the tests is used as it is.
kelbris_build_program() {
  local src="$1" target="$2"
  local build="$src/build"
  local log="$build/build.log"
  mkdir -p "$build"
  : >"$log"
  if [ ! -f "$build/CMakeCache.txt" ]; then
    echo "Compilando o KELBRIS (na primeira vez, leva alguns minutos)..." >&2
    if ! cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
         -DKELBRIS_TESTS=OFF -DKELBRIS_BENCH=OFF -DCMAKE_INSTALL_PREFIX=/usr >>"$log" 2>&1; then
      cat "$log" >&2
      echo "A configuração falhou (o registro está em $log)." >&2
      return 1
    fi
  fi
  if ! cmake --build "$build" --target "$target" -j "$(nproc)" >>"$log" 2>&1; then
    cat "$log" >&2
    echo "A compilação falhou (o registro está em $log)." >&2
    return 1
  fi
}

# Configures <source>/build with the tests and benchmarks (again, when run.sh
# configured it without them) and builds one target, incrementally.
kelbris_configure_and_build() {
  local src="$1" target="$2"
  local build="$src/build"
  if [ ! -f "$build/CMakeCache.txt" ] || [ "$(kelbris_cached_option "$build" KELBRIS_TESTS)" != ON ] ||
     [ "$(kelbris_cached_option "$build" KELBRIS_BENCH)" != ON ]; then
    cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELBRIS_TESTS=ON -DKELBRIS_BENCH=ON \
      -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  fi
  cmake --build "$build" --target "$target" -j "$(nproc)"
}
