#!/usr/bin/env bash
# Test fixture: scripts/package.sh as a release is made, into an empty build
# folder, with the cmake options that follow:
#   build_packages.sh <folder> <.deb name> <.tar.gz name> [-D options...]
# Fails unless exactly these two packages come out.
set -euo pipefail
folder=$1 deb=$2 tgz=$3
shift 3
rm -rf "$folder"
mkdir -p "$folder"
PACKAGE_BUILD_DIR=$folder "$(dirname "$0")/../../scripts/package.sh" "$@"
found=$(cd "$folder" && ls -- *.deb *.tar.gz)
wanted=$(printf '%s\n' "$deb" "$tgz" | LC_ALL=C sort)
if [ "$(LC_ALL=C sort <<<"$found")" != "$wanted" ]; then
  printf 'packages made: %s\nwanted: %s\n' "$found" "$wanted" >&2
  exit 1
fi
