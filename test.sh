#!/usr/bin/env bash
# Builds KELBRIS and its tests (installing what they need) and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/scripts/deps.sh"
kelbris_install_packages "${KELBRIS_BUILD_PACKAGES[@]}" "${KELBRIS_TEST_PACKAGES[@]}"
kelbris_configure_and_build "$here" all
ctest --test-dir "$here/build" --output-on-failure -j "$(nproc)" "$@"
