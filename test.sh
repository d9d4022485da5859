#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with ctest.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
ctest --test-dir "${ZAVO_BUILD_DIR:-build}" --output-on-failure -j "${ZAVO_JOBS:-$(nproc)}" "$@"
