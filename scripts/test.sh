#!/usr/bin/env bash
# Installs, builds and runs the whole test suite against throwaway servers on loopback.
# The database server is stopped again at the end unless it was running before.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if ! bash scripts/mariadb.sh status >/dev/null 2>&1; then
  trap 'bash scripts/mariadb.sh stop' EXIT
fi
bash scripts/mariadb.sh start
ctest --test-dir build --output-on-failure --timeout 900 "$@"
