#!/usr/bin/env bash
# Builds KELBRIS (installing what it needs, without the tests) and starts it with
# the arguments. The build is quiet unless it fails (its output: build/build.log).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/scripts/deps.sh"
kelbris_install_packages "${KELBRIS_BUILD_PACKAGES[@]}"
kelbris_build_program "$here" kelbris
exec "$here/build/bin/kelbris" "$@"
