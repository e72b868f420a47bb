#!/usr/bin/env bash
# Installs the Debian packages the project builds and runs with; runs apt-get only when one is missing.
# Then the SQL grammars the tests check statements with and the browser driver of the phone page's
# test (npm, versions pinned by the lock files).
set -euo pipefail
cd "$(dirname "$0")/.."
pkgs=(cmake g++ make pkg-config qt6-base-dev libgl-dev libsqlite3-dev sqlite3 unixodbc unixodbc-dev
      tdsodbc libsqliteodbc libgtest-dev libinih-dev fonts-dejavu-core qt6-translations-l10n
      libxlsxwriter-dev libzip-dev libgmp-dev poppler-utils dpkg-dev binutils qt6-charts-dev libqt6opengl6-dev libxkbcommon-dev lintian
      qt6-httpserver-dev qt6-websockets-dev libqrencode-dev chromium)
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

# Node and npm: Debian's packages, unless a node with its npm is already there.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  echo "Installing: nodejs npm"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends nodejs npm
fi
# The T-SQL and PL/SQL grammars, exactly as locked; a registry that cannot be reached stops here.
grammar=tools/sqlgrammar
if ! (cd "$grammar" && node -e '
  const v = (p) => require("./node_modules/" + p + "/package.json").version;
  process.exit(v("antlr4ts-sql") === "1.1.0" && v("antlr4ts") === "0.5.0-alpha.4" ? 0 : 1);' 2>/dev/null); then
  echo "Installing the SQL grammars into $grammar"
  (cd "$grammar" && npm ci --no-audit --no-fund --ignore-scripts --fetch-retries=2 --fetch-timeout=60000) || {
    echo "ERROR: npm could not install the SQL grammars (is the npm registry reachable?)" >&2
    exit 1
  }
fi
# The driver of the phone page's browser test, exactly as locked; it drives Debian's chromium and
# never downloads a browser of its own.
phone=tools/phonebrowser
if ! (cd "$phone" && node -e '
  process.exit(require("./node_modules/puppeteer-core/package.json").version === "24.43.1" ? 0 : 1);' 2>/dev/null); then
  echo "Installing the browser driver into $phone"
  (cd "$phone" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --ignore-scripts --fetch-retries=2 --fetch-timeout=60000) || {
    echo "ERROR: npm could not install puppeteer-core (is the npm registry reachable?)" >&2
    exit 1
  }
fi
