#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, once.
set -euo pipefail
PKGS=(build-essential cmake ninja-build pkg-config lld
      qt6-base-dev qt6-base-dev-tools libgl-dev libvulkan-dev
      libsqlite3-dev zlib1g-dev
      libgtest-dev libgmock-dev libbenchmark-dev
      fonts-noto-cjk xvfb xauth python3 unrtf
      qt6-translations-l10n desktop-file-utils libglib2.0-bin
      libchm-dev fp-utils-3.2.2
      libcurl4-openssl-dev python3-pyftpdlib
      libxlsxwriter-dev libminizip-dev libfreexl-dev libfontconfig-dev
      poppler-utils python3-openpyxl libreoffice-calc-nogui)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
