#!/usr/bin/env bash
# Installs what is needed, builds everything with the sanitizers and runs the whole test suite.
#   scripts/test.sh            full run
#   BUILD_DIR=... JOBS=N scripts/test.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/deps.sh

build=${BUILD_DIR:-build/test}
jobs=${JOBS:-$(nproc)}
werror=OFF
if [ "${CI:-}" = "true" ]; then werror=ON; fi

cmake -S . -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCORVALT_SANITIZE=ON \
    -DCORVALT_WERROR=$werror \
    -DCORVALT_BENCH=OFF
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs"
