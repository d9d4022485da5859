#!/usr/bin/env bash
# Configures and builds Zavo into build/ (optimised, without debug information).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ZAVO_BUILD_DIR:-build}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$BUILD_DIR" -j "${ZAVO_JOBS:-$(nproc)}" "$@"
