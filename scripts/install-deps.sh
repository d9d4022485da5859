#!/usr/bin/env bash
# Installs the Debian 12 packages Zavo builds, runs and tests with.
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

PACKAGES=(
  # build tools; eatmydata lets apt and the tests skip waiting for the disk (see test.sh)
  cmake ninja-build g++ pkg-config ccache eatmydata
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-charts-dev libqt6svg6
  # the charts package's CMake files need the OpenGL ones
  libqt6opengl6-dev
  libgl-dev
  # database
  firebird3.0-server-core firebird3.0-server firebird3.0-utils firebird-dev libfbclient2
  # XML, signatures, TLS, HTTP
  libxml2-dev libxmlsec1-dev libxmlsec1-openssl libssl-dev libcurl4-openssl-dev
  # other libraries
  nlohmann-json3-dev libqrencode-dev zlib1g-dev libzip-dev libjpeg-dev
  # reports: spreadsheet export and the fonts the report table names
  libxlsxwriter-dev fonts-liberation2
  # tests (python3-aiosmtpd: an SMTP server that is not ours, for the e-mail tests)
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth x11-apps xmlsec1 libxml2-utils openssl gzip tzdata
  # a small window manager: the window tests run with one and without
  openbox
  # the end-to-end tests type into the built program from outside
  xdotool
  fonts-dejavu-core qt6-qpa-plugins
  # the rights tree's glyphs (folder, list, ticked and empty boxes)
  fonts-noto-color-emoji
  poppler-utils xlsx2csv cups cups-client libcups2-dev python3-aiosmtpd socat
  # label printers: EAN-13 bars; the label tests read barcodes from pictures
  libzint-dev zbar-tools
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The label tests render ZPL with a Node.js package; Node.js and npm come from Debian when the
# machine has none.
if ! command -v node >/dev/null || ! command -v npm >/dev/null; then
  missing+=(nodejs npm)
fi

install_npm_tools() {
  local dir
  dir="$(cd "$(dirname "$0")/.." && pwd)/tests/tools/zpl-render"
  if [ ! -d "$dir/node_modules/zpl-renderer-js" ]; then
    (cd "$dir" && npm ci --no-audit --no-fund --loglevel=error)
  fi
}

if [ ${#missing[@]} -eq 0 ]; then
  install_npm_tools
  exit 0
fi

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  SUDO=(sudo -E)
fi

echo "Instalando pacotes: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# The Firebird server package asks for a SYSDBA password; answer it up front.
echo "firebird3.0-server shared/firebird/enabled boolean true" | "${SUDO[@]}" debconf-set-selections 2>/dev/null || true
"${SUDO[@]}" apt-get update -q
# dpkg waits for the disk after every file; eatmydata, installed first, turns those waits off.
if ! command -v eatmydata >/dev/null; then
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends eatmydata || true
fi
APT=(apt-get)
if command -v eatmydata >/dev/null; then
  APT=(eatmydata apt-get)
fi
"${SUDO[@]}" "${APT[@]}" install -y -q --no-install-recommends "${missing[@]}"
install_npm_tools
