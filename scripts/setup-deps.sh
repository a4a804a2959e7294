#!/usr/bin/env bash
# Installs what the workbench needs to build, run and test on Debian 12 (idempotent).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
PKGS=(
  build-essential cmake ninja-build ccache pkg-config clang-format
  qtbase5-dev qtwebengine5-dev qttools5-dev qttools5-dev-tools qhelpgenerator-qt5 libqt5svg5-dev
  libssh-dev openssh-server openssh-client at iproute2 xvfb xauth libgl1-mesa-dri fonts-dejavu-core qttranslations5-l10n
  hyperfine imagemagick poppler-utils lintian file man-db
  g++-mingw-w64-x86-64-posix
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
