#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks, builds, then either starts the
# shell (run) or runs the whole test suite headless (test).
#   ./scripts/setup.sh run|test [cmake -D options...]
# Build settings go through as cmake options, e.g. -DORVIK_PANEL_HOST=panel.orvik.example.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-run}
build_dir=${BUILD_DIR:-build}

packages=(
  build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format-14 clang-tidy-14
  libgtk-3-dev libwebkit2gtk-4.1-dev nlohmann-json3-dev libicu-dev libbrotli-dev brotli
  libgtest-dev libgmock-dev libbenchmark-dev libsodium-dev minisign
  nodejs python3 openssl
  xvfb openbox x11-utils xdotool iproute2 ca-certificates bubblewrap
  dbus dbus-bin at-spi2-core python3-pyatspi
  weston mutter libwayland-dev wayland-protocols
  mmdebstrap
  speech-dispatcher espeak-ng
  hunspell-en-us myspell-fa
  desktop-file-utils appstream lintian dpkg-dev file
  gettext locales
)
# npm, for the compiler of the type test below: Debian's package, unless the
# Node.js already installed brings its own.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The Persian locale, in which the tests see the shell's Persian texts.
if ! locale -a 2>/dev/null | grep -qx 'fa_IR\.utf8'; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  if grep -q '^# *fa_IR\.UTF-8 UTF-8' /etc/locale.gen; then
    $sudo sed -i 's/^# *\(fa_IR\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  elif ! grep -q '^fa_IR\.UTF-8 UTF-8' /etc/locale.gen; then
    echo 'fa_IR.UTF-8 UTF-8' | $sudo tee -a /etc/locale.gen >/dev/null
  fi
  $sudo locale-gen
fi

# The TypeScript compiler that checks the page interface's declaration, at
# the version its lock file names, into tests/types/node_modules.
npm ci --prefix tests/types --no-audit --no-fund --loglevel=error

# The test build treats the project's own warnings as errors.
werror=()
[ "$mode" = test ] && werror=(-DORVIK_WERROR=ON)
cmake -S . -B "$build_dir" -G Ninja "${werror[@]}" "${@:2}"
cmake --build "$build_dir"

case "$mode" in
  run) exec "$build_dir/orvik-pexa-web" ;;
  test)
    # The unit and integration suite again under ASan and UBSan, and a short
    # run of every fuzz target; then the whole suite of this build, whose
    # summary ends the output. Everything the tests need was installed above,
    # so none may skip itself, in any of the three runs.
    export ORVIK_NO_SKIP=1
    ./scripts/sanitize.sh
    ./scripts/fuzz.sh
    ctest --test-dir "$build_dir" --output-on-failure -j "$(nproc)"
    ;;
  *) echo "usage: $0 run|test" >&2; exit 2 ;;
esac
