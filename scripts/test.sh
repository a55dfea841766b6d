#!/usr/bin/env bash
# Installs what is needed, builds everything with the sanitizers and runs the whole test suite, then builds
# the platform and the server optimised, as scripts/run.sh builds them, and runs their tests there too.
#   scripts/test.sh            full run
#   BUILD_DIR=... JOBS=N scripts/test.sh
#   OPTIMISED_BUILD_DIR=...    where the optimised build goes (default build/release, the one run.sh uses)
#   OPTIMISED=0                the sanitizer build only
# Developers and CI run the same command with the same compiler flags (warnings are errors in both), so
# that the build cache of the machine serves a fresh clone: see docs/building.md, "The build cache".
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

bash scripts/deps.sh

# The build cache (ccache): cmake/Corvalt.cmake gives every compilation its settings (the clone's top as the
# base folder, the working folder not hashed), so that another clone of the same sources on this machine gets
# the objects built here. Room for two full builds (sanitizer and optimised) of a code base twice today's; a
# cache set larger by its own configuration is left as it is.
cache_gb=5
if command -v ccache >/dev/null; then
    configured=$(ccache --get-config max_size 2>/dev/null || echo 0)
    configured_gb=0
    case "$configured" in
        *G) configured_gb=${configured%G}; configured_gb=${configured_gb%.*} ;;
        *T) configured_gb=1000 ;;
    esac
    if [ "$configured_gb" -lt "$cache_gb" ]; then export CCACHE_MAXSIZE=${cache_gb}G; fi
fi
cache_counts() {
    ccache --print-stats 2>/dev/null | awk -F'\t' '
        $1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" { hits += $2 }
        $1 == "cache_miss" { misses += $2 }
        END { print hits + 0, misses + 0 }'
}
cache_start=$(command -v ccache >/dev/null && cache_counts || echo "0 0")
cache_report() {
    command -v ccache >/dev/null || return 0
    # the counters are the cache's own: what this run added to them (other builds on the machine may add too)
    read -r hits0 misses0 <<<"$cache_start"
    read -r hits1 misses1 <<<"$(cache_counts)"
    hits=$((hits1 - hits0)) misses=$((misses1 - misses0))
    total=$((hits + misses))
    rate=$(awk -v h="$hits" -v t="$total" 'BEGIN { printf "%.1f", t ? 100 * h / t : 0 }')
    echo "test: build cache $(ccache --get-config cache_dir): $hits hits and $misses misses of $total compilations, hit rate $rate %"
}
trap cache_report EXIT

build=${BUILD_DIR:-build/test}
optimised_build=${OPTIMISED_BUILD_DIR:-build/release}
jobs=${JOBS:-$(nproc)}

# The sanitizer build is compiled by clang, the optimised one (scripts/run.sh's) by GCC, so that both
# compilers check the code. CMake keeps the compiler a folder was first configured with: a folder
# configured by another compiler (by hand, or before this) starts its CMake cache afresh; its objects are
# rebuilt where their command changed, and the build cache still serves what it holds.
test_cc=clang test_cxx=clang++
if [ -f "$build/CMakeCache.txt" ]; then
    for pair in "CMAKE_C_COMPILER $test_cc" "CMAKE_CXX_COMPILER $test_cxx"; do
        read -r variable wanted <<<"$pair"
        cached=$(sed -n "s/^$variable:[A-Z]*=//p" "$build/CMakeCache.txt")
        wanted=$(command -v "$wanted" || echo "$wanted")
        if [ -z "$cached" ] || [ "$(readlink -f "$cached")" != "$(readlink -f "$wanted")" ]; then
            echo "test: $build was configured with ${cached:-another compiler}; configuring it afresh with $wanted"
            rm -rf "$build/CMakeCache.txt" "$build/CMakeFiles"
            break
        fi
    done
fi
cmake -S . -B "$build" -G Ninja \
    -DCMAKE_C_COMPILER="$test_cc" \
    -DCMAKE_CXX_COMPILER="$test_cxx" \
    -DCMAKE_BUILD_TYPE=Debug \
    -DCORVALT_SANITIZE=ON \
    -DCORVALT_WERROR=ON \
    -DCORVALT_BENCH=OFF
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest --output-on-failure -j "$jobs")

if [ "${OPTIMISED:-1}" != 0 ]; then
    # the optimised build of scripts/run.sh (its flags, its folder): the platform's and the server's tests
    cmake -S . -B "$optimised_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORVALT_BENCH=OFF
    cmake --build "$optimised_build" -j "$jobs" --target corvalt_optimised_tests
    (cd "$optimised_build" && ctest --output-on-failure -j "$jobs" -L optimised)
fi
