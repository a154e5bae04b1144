#!/usr/bin/env bash
# Builds the libFuzzer harnesses with clang and runs each for a while.
#   fuzz/run.sh [seconds per harness]   (default 60)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
source "$here/scripts/deps.sh"
kelbris_install_packages clang libclang-rt-14-dev cmake make
secs="${1:-60}"
CXX=clang++ cmake -S "$here" -B "$here/build-fuzz" -DKELBRIS_FUZZ=ON -DKELBRIS_TESTS=OFF \
  -DKELBRIS_BENCH=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build-fuzz" --target fuzz_profile fuzz_term_input fuzz_wave fuzz_tradut fuzz_ooxml fuzz_odf fuzz_mbrola fuzz_normaliza \
  -j "$(nproc)"
for h in profile term_input wave tradut ooxml odf mbrola normaliza; do
  mkdir -p "$here/build-fuzz/corpus/$h"
  seeds=()
  [ -d "$here/fuzz/seeds/$h" ] && seeds=("$here/fuzz/seeds/$h")
  # Decks need room: a package or a deeply nested part does not fit in libFuzzer's default 4 KB.
  max_len=()
  case "$h" in ooxml | odf) max_len=(-max_len=65536) ;; esac
  "$here/build-fuzz/bin/fuzz_$h" -max_total_time="$secs" -print_final_stats=1 "${max_len[@]}" \
    "$here/build-fuzz/corpus/$h" "${seeds[@]}"
done
