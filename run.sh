#!/usr/bin/env bash
# Builds KELBRIS (installing what it needs) and starts it with the arguments.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
source "$here/scripts/deps.sh"
kelbris_install_packages "${KELBRIS_BUILD_PACKAGES[@]}"
kelbris_configure_and_build "$here" kelbris >&2
exec "$here/build/bin/kelbris" "$@"
