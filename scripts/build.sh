#!/usr/bin/env bash
# Configures and builds into ./build (program and tools in build/bin).
# Usage: scripts/build.sh [tests]
set -euo pipefail
cd "$(dirname "$0")/.."
# A build folder configured for another copy of the project (the folder was
# copied or moved) is configured afresh; what it holds besides CMake's own
# files (the program folder with its databases) stays.
cache=build/CMakeCache.txt
if [ -f "$cache" ]; then
  configured_for=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  if [ -n "$configured_for" ] && [ "$configured_for" != "$(pwd)" ] && [ "$configured_for" != "$(pwd -P)" ]; then
    echo "La cartella build era configurata per $configured_for: la configuro di nuovo per $(pwd -P)."
    rm -rf "$cache" build/CMakeFiles
  fi
fi
with_tests=OFF
[ "${1:-}" = "tests" ] && with_tests=ON
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFOLVA_BUILD_TESTS=$with_tests > build-configure.log 2>&1 \
  || { cat build-configure.log; exit 1; }
rm -f build-configure.log
cmake --build build -j"$(nproc)"
