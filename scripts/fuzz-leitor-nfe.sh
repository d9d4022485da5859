#!/usr/bin/env bash
# Fuzzes the NF-e XML reader for the given number of seconds: libFuzzer with AddressSanitizer and
# UndefinedBehaviorSanitizer, built with clang into build-fuzz/ (never part of the normal build,
# ./test.sh or CI). Seeds: every XML file under tests/data/nfe; dictionary: the layout's tag names.
# The corpus grows in build-fuzz/fuzz/corpus between runs; findings (crash-*, leak-*, timeout-*,
# oom-*) land in build-fuzz/fuzz/achados/.
#
#   scripts/fuzz-leitor-nfe.sh 600
set -euo pipefail
cd "$(dirname "$0")/.."

SEGUNDOS=${1:?"uso: $0 <segundos>"}
case "$SEGUNDOS" in
  '' | *[!0-9]*) echo "O tempo deve ser um número de segundos: $SEGUNDOS" >&2; exit 2 ;;
esac

# clang and its runtime libraries (libFuzzer, the sanitizers) from Debian, when missing.
PACOTES=(clang-14 libclang-rt-14-dev)
faltando=()
for p in "${PACOTES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    faltando+=("$p")
  fi
done
if [ ${#faltando[@]} -gt 0 ]; then
  SUDO=()
  if [ "$(id -u)" -ne 0 ]; then
    SUDO=(sudo -E)
  fi
  echo "Instalando pacotes: ${faltando[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${faltando[@]}"
fi

BUILD_DIR=${ZAVO_FUZZ_BUILD_DIR:-build-fuzz}
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DZAVO_FUZZ=ON
fi
cmake --build "$BUILD_DIR" -j "${ZAVO_JOBS:-$(nproc)}" --target zavo_nfe_model_fuzz_lerxml

PASTA="$BUILD_DIR/fuzz"
CORPUS="$PASTA/corpus"
SEMENTES="$PASTA/sementes"
ACHADOS="$PASTA/achados"
mkdir -p "$CORPUS" "$ACHADOS"
rm -rf "$SEMENTES"
mkdir -p "$SEMENTES"
find tests/data/nfe -name '*.xml' -exec cp {} "$SEMENTES/" \;

# -timeout: seconds per input before it counts as a hang; -rss_limit_mb: memory limit.
"$BUILD_DIR/tests/nfe/model/zavo_nfe_model_fuzz_lerxml" \
  -max_total_time="$SEGUNDOS" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
  -dict=tests/nfe/model/fuzz/nfe.dict -artifact_prefix="$ACHADOS/" -print_final_stats=1 \
  "$CORPUS" "$SEMENTES"
echo "Corpus: $(find "$CORPUS" -type f | wc -l) entradas em $CORPUS"
