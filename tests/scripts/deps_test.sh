#!/usr/bin/env bash
# scripts/deps.sh with stand-ins for id, dpkg-query, sudo, apt-get and cmake on a
# PATH of its own: packages are installed as root or through sudo, and without
# either the user is told in Portuguese what to do; the program's build is quiet
# unless it fails, and then shows its output.
# Usage: deps_test.sh SOURCE_DIR
src="${1:?source directory}"
root="$(mktemp -d "${TMPDIR:-/tmp}/kelbris-deps-XXXXXX")"
trap 'rm -rf "$root"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

# The real tools the script uses, alone on the PATH with the stand-ins.
mkdir -p "$root/tools"
for t in grep sed cat env nproc mkdir; do ln -s "$(command -v "$t")" "$root/tools/$t"; done

# A bin directory of stand-ins; sudo only when asked: none, works or refuses.
make_bin() {
  local bin="$1" sudo="$2"
  mkdir -p "$bin"
  printf '#!/bin/sh\necho "${FAKE_UID:-1000}"\n' >"$bin/id"
  printf '#!/bin/sh\nfor a; do p="$a"; done\ncase " $FAKE_INSTALLED " in *" $p "*) echo "install ok installed";; *) exit 1;; esac\n' >"$bin/dpkg-query"
  printf '#!/bin/sh\necho "apt-get $*" >>"$CALLS"\n' >"$bin/apt-get"
  case "$sudo" in
    works) printf '#!/bin/sh\necho "sudo" >>"$CALLS"\nexec "$@"\n' >"$bin/sudo" ;;
    refuses) printf '#!/bin/sh\necho "usuario is not in the sudoers file." >&2\nexit 1\n' >"$bin/sudo" ;;
  esac
  printf '#!/bin/sh\necho "cmake $*" >>"$CALLS"\ni=0; while [ $i -lt 16 ]; do echo "[ $i%%] Building CXX object"; i=$((i+1)); done\n[ -z "$FAKE_CMAKE_FAILS" ] || { echo "error: the build broke"; exit 2; }\ncase "$*" in -S*) mkdir -p "$4"; : >"$4/CMakeCache.txt";; esac\n' >"$bin/cmake"
  chmod +x "$bin"/*
}

# Runs one function of deps.sh; its stdout+stderr in $root/out, its calls in $CALLS.
run() {
  local bin="$1"
  shift
  export CALLS="$root/calls"
  : >"$CALLS"
  PATH="$bin:$root/tools" "$BASH" -c 'source "$0/scripts/deps.sh" && "$@"' "$src" "$@" >"$root/out" 2>&1
}

# uid | sudo | installed | expected status | expected in the output | expected in the calls
cases=(
  "1000|none|pkg-a pkg-b|0||"
  "1000|none|pkg-a|1|Rode como root, ou instale: apt-get install pkg-b|"
  "1000|none||1|não é root e o comando sudo não está instalado|"
  "1000|refuses||1|o sudo não deixou este usuário instalar|"
  "1000|works|pkg-b|0|Instalando pacotes: pkg-a|apt-get install -y -q --no-install-recommends pkg-a"
  "0|none||0|Instalando pacotes: pkg-a pkg-b|apt-get install -y -q --no-install-recommends pkg-a pkg-b"
)
n=0
for c in "${cases[@]}"; do
  IFS='|' read -r uid sudo installed want_status want_out want_call <<<"$c"
  n=$((n + 1))
  bin="$root/bin$n"
  make_bin "$bin" "$sudo"
  FAKE_UID="$uid" FAKE_INSTALLED="$installed" run "$bin" kelbris_install_packages pkg-a pkg-b
  got=$?
  [ "$got" -eq "$want_status" ] || fail "case $n ($c): status $got: $(cat "$root/out")"
  [ -z "$want_out" ] || grep -qF -- "$want_out" "$root/out" || fail "case $n ($c): output lacks '$want_out': $(cat "$root/out")"
  [ -n "$want_out" ] || [ ! -s "$root/out" ] || fail "case $n ($c): unexpected output: $(cat "$root/out")"
  [ -z "$want_call" ] || grep -qF -- "$want_call" "$CALLS" || fail "case $n ($c): no '$want_call' in: $(cat "$CALLS")"
  if [ "$want_status" -ne 0 ] && grep -q apt-get "$CALLS"; then fail "case $n ($c): apt-get ran"; fi
  if [ "$sudo" = works ] && ! grep -q '^sudo$' "$CALLS"; then fail "case $n ($c): sudo not used"; fi
  if [ "$uid" = 0 ] && grep -q '^sudo$' "$CALLS"; then fail "case $n ($c): sudo used as root"; fi
done

# The program's build: no tests nor benchmarks, one line the first time, nothing
# on later builds, the whole output when it fails.
bin="$root/bin-build"
make_bin "$bin" none
tree="$root/tree"
mkdir -p "$tree/scripts"
cp "$src/scripts/deps.sh" "$tree/scripts/"
src_saved="$src"
src="$tree"
run "$bin" kelbris_build_program "$tree" kelbris || fail "first build failed: $(cat "$root/out")"
[ "$(wc -l <"$root/out")" -le 1 ] || fail "the first build printed more than one line: $(cat "$root/out")"
grep -q -- "-DKELBRIS_TESTS=OFF -DKELBRIS_BENCH=OFF" "$CALLS" || fail "the program was configured with the tests: $(cat "$CALLS")"
run "$bin" kelbris_build_program "$tree" kelbris || fail "second build failed: $(cat "$root/out")"
[ ! -s "$root/out" ] || fail "a later build printed: $(cat "$root/out")"
FAKE_CMAKE_FAILS=1 run "$bin" kelbris_build_program "$tree" kelbris && fail "a failed build was not reported"
grep -q "error: the build broke" "$root/out" || fail "a failed build hid its output: $(cat "$root/out")"
grep -q "A compilação falhou" "$root/out" || fail "a failed build did not say so: $(cat "$root/out")"
# test.sh's build configures again, with the tests, a tree run.sh configured.
run "$bin" kelbris_configure_and_build "$tree" all
grep -q -- "-DKELBRIS_TESTS=ON -DKELBRIS_BENCH=ON" "$CALLS" || fail "the test build kept the tests off: $(cat "$CALLS")"
src="$src_saved"

[ $status -eq 0 ] && echo "deps.sh installs, refuses and builds as it should"
exit $status
