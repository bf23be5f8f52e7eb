#!/usr/bin/env bash
# Installs, builds and runs the whole test suite against throwaway servers on loopback.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if [ -f scripts/mariadb.sh ]; then
  bash scripts/mariadb.sh start
  trap 'bash scripts/mariadb.sh stop' EXIT
fi
ctest --test-dir build --output-on-failure --timeout 900 "$@"
