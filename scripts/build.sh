#!/usr/bin/env bash
# Configures and builds into ./build (program and tools in build/bin).
# Usage: scripts/build.sh [tests]
set -euo pipefail
cd "$(dirname "$0")/.."
with_tests=OFF
[ "${1:-}" = "tests" ] && with_tests=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLVA_BUILD_TESTS=$with_tests > build-configure.log 2>&1 \
  || { cat build-configure.log; exit 1; }
rm -f build-configure.log
cmake --build build -j"$(nproc)"
