#!/usr/bin/env bash
# Runs the real start-up under Xvfb on a fresh data root (first company, administrator and login
# typed by the test) and prints where the picture of the main window was saved.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${ZAVO_BUILD_DIR:-build}
./scripts/build.sh --target zavo_app_xvfb_tests
ctest --test-dir "$BUILD_DIR" -R '^InicioXvfb\.' --output-on-failure
echo "Captura salva em $BUILD_DIR/test-output/zavo-principal.png"
