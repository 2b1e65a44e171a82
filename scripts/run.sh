#!/usr/bin/env bash
# Installs what is needed, builds, creates the demo databases beside the
# program when they are missing, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
build/bin/folva-setup --demo
exec build/bin/folva "$@"
