#!/usr/bin/env bash
# Installs what is needed, builds, creates the demo databases beside the
# program when they are missing, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh setup
. scripts/firebird-env.sh
scripts/build.sh
scripts/make-comuni.sh
build/bin/folva-setup --demo --comuni-json build/comuni/comuni.json
exec build/bin/folva "$@"
