#!/usr/bin/env bash
# Builds every package format the project supports from a clean Release build:
#   ./scripts/package.sh [cmake -D options...]
# leaves build-package/orvik-pexa-web_<version>_<arch>.deb and
# build-package/orvik-pexa-web-<version>-Linux-<cpu>.tar.gz (the installed tree).
# Build settings go through as cmake options, for example
#   ./scripts/package.sh -DORVIK_PRODUCT_DOMAIN=orvik.example -DORVIK_PANEL_HOST=panel.orvik.example
# Only the options given count: settings of an earlier run are forgotten.
# PACKAGE_BUILD_DIR chooses another build directory (it may be empty or
# missing); JOBS the parallel build jobs (all CPUs). With SOURCE_DATE_EPOCH
# set, the packages state that time as the release's.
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
# --fresh starts the cache and the compiled files anew, so nothing of an
# earlier run (a setting given then) can linger in this one. The prefix is the
# .deb's, where the program then looks for its catalogues.
cmake --fresh -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVIK_TESTS=OFF \
  -DCMAKE_INSTALL_PREFIX=/usr -DORVIK_DEVELOPER=OFF "$@"
# Everything the packages install: the program and the message catalogues.
cmake --build "$build_dir" -j "$jobs"
# Old packages would otherwise sit next to the new ones and be mistaken for them.
rm -f "$build_dir"/*.deb "$build_dir"/*.tar.gz
# Folders in the packages get the umask's mode; a tighter umask would make
# them unreadable for everybody but root once installed.
umask 022
rm -rf "$build_dir/_CPack_Packages"
(cd "$build_dir" && cpack -G "DEB;TGZ")
ls -l "$build_dir"/*.deb "$build_dir"/*.tar.gz
