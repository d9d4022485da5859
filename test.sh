#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with ctest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
# The tests' databases and files are thrown away: under eatmydata their writes do not wait for
# the disk (a killed process still leaves its writes behind, so the kill tests see what they would).
EATMYDATA=()
if command -v eatmydata >/dev/null; then
  EATMYDATA=(eatmydata)
fi
"${EATMYDATA[@]}" ctest --test-dir "${ZAVO_BUILD_DIR:-build}" --output-on-failure -j "${ZAVO_JOBS:-$(nproc)}" "$@"
