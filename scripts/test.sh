#!/usr/bin/env bash
# Installs, builds and runs the whole test suite against throwaway servers on loopback:
# the Linux suites, then the Windows build's suites under Wine (scripts/windows.sh test).
# The database server is stopped again at the end unless it was running before; a database
# server of the machine's own is never stopped (scripts/mariadb.sh then uses another address).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
if ! bash scripts/mariadb.sh status >/dev/null 2>&1; then
  trap 'bash scripts/mariadb.sh stop' EXIT
fi
bash scripts/mariadb.sh start
# The loopback address of that server (another than 127.0.0.1 when the machine's own server
# holds 127.0.0.1:3306); every test that reaches it takes it from here.
TRIVASTO_MARIADB_HOST="$(bash scripts/mariadb.sh adresa)"
export TRIVASTO_MARIADB_HOST
linux=0
ctest --test-dir build --output-on-failure --timeout 900 "$@" || linux=$?
# The Windows build of the same sources, its suites under Wine against the same servers.
windows=0
bash scripts/windows.sh test || windows=$?
[ "$linux" -eq 0 ] && [ "$windows" -eq 0 ]
