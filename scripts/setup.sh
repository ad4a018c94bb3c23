#!/usr/bin/env bash
# Installs every Debian package that the build, the application and the tests need.
# Idempotent: when everything is already installed it returns at once.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev
  qt6-serialport-dev qt6-multimedia-dev qt6-tools-dev-tools
  qcoro-qt6-dev
  nlohmann-json3-dev
  libsqlite3-dev
  libsodium-dev
  libcups2-dev
  libqrencode-dev libzxing-dev libzbar-dev
  libicu-dev uuid-dev
  libzstd-dev
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  g++-mingw-w64-x86-64-posix
  clang libclang-rt-14-dev
  openssl socat xvfb xauth libxcb1-dev libfontconfig-dev
  qt6-image-formats-plugins
  qt6-translations-l10n
  cups-client cups-bsd cups
  fonts-dejavu-core
  poppler-utils
)

# One query for every package (a query per package took seconds): name and status, one a line.
declare -A status
while read -r name state; do
  status[$name]=$state
done < <(dpkg-query -W -f='${Package} ${db:Status-Abbrev}\n' "${PACKAGES[@]}" 2>/dev/null || true)
missing=()
for p in "${PACKAGES[@]}"; do
  if [ "${status[$p]:-}" != "ii" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
