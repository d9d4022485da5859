#!/usr/bin/env bash
# Installs what is missing, builds and starts Zavo on the embedded database under the data root.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh --target zavo
exec "${ZAVO_BUILD_DIR:-build}/app/zavo" "$@"
