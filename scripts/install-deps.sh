#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with; runs apt-get only when one is missing.
set -euo pipefail
pkgs=(cmake g++ make pkg-config qt6-base-dev libgl-dev libsqlite3-dev sqlite3 unixodbc unixodbc-dev
      tdsodbc libsqliteodbc libgtest-dev libinih-dev fonts-dejavu-core qt6-translations-l10n
      libxlsxwriter-dev libzip-dev libgmp-dev poppler-utils dpkg-dev binutils qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev lintian)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
