#!/usr/bin/env bash
# Installs what is needed, builds everything with the tests and runs them all.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
. scripts/firebird-env.sh
scripts/build.sh tests
cd build
QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$(nproc)" --timeout 600
