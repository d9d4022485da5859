#!/usr/bin/env bash
# Starts Zavo under Xvfb and saves a PNG of the screen: scripts/screenshot.sh [file.png]
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ZAVO_BUILD_DIR:-build}
OUT=${1:-$BUILD_DIR/test-output/zavo.png}
mkdir -p "$(dirname "$OUT")"
./scripts/build.sh --target zavo zavo_grab
export ZAVO_HOME=${ZAVO_HOME:-$(mktemp -d)}
xvfb-run -a -s "-screen 0 1280x800x24" bash -c "
  QT_QPA_PLATFORM=xcb '$BUILD_DIR/app/zavo' & pid=\$!
  sleep 3
  QT_QPA_PLATFORM=xcb '$BUILD_DIR/app/zavo_grab' '$OUT'; rc=\$?
  kill \$pid; wait \$pid 2>/dev/null || true
  exit \$rc"
echo "Captura salva em $OUT"
