#!/usr/bin/env bash
# Builds every package format the project supports from a clean Release build:
#   ./scripts/package.sh [cmake -D options...]
# leaves build-package/orvik-pexa-web_<version>_<arch>.deb and
# build-package/orvik-pexa-web-<version>-Linux-<cpu>.tar.gz (the installed tree).
# Build settings go through as cmake options, for example
#   ./scripts/package.sh -DORVIK_PRODUCT_DOMAIN=orvik.example -DORVIK_PANEL_HOST=panel.orvik.example
# PACKAGE_BUILD_DIR chooses another build directory; JOBS the parallel build jobs (all CPUs).
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${PACKAGE_BUILD_DIR:-build-package}
jobs=${JOBS:-$(nproc)}

for option in "$@"; do
  case "$option" in
    -DORVIK_DEVELOPER=OFF|-DORVIK_DEVELOPER:BOOL=OFF) ;;
    -DORVIK_DEVELOPER=*|-DORVIK_DEVELOPER:*)
      echo "package.sh: packages are made only from release builds; drop $option (ORVIK_DEVELOPER)" >&2
      exit 1 ;;
  esac
done
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIK_TESTS=OFF \
  -DORVIK_DEVELOPER=OFF "$@"
cmake --build "$build_dir" --target orvik-pexa-web -j "$jobs"
# Old packages would otherwise sit next to the new ones and be mistaken for them.
rm -f "$build_dir"/*.deb "$build_dir"/*.tar.gz
# Folders in the packages get the umask's mode; a tighter umask would make
# them unreadable for everybody but root once installed.
umask 022
rm -rf "$build_dir/_CPack_Packages"
(cd "$build_dir" && cpack -G "DEB;TGZ")
ls -l "$build_dir"/*.deb "$build_dir"/*.tar.gz
