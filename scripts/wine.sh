#!/usr/bin/env bash
# Runs a Windows program of the Windows build under Wine (ctest's emulator): in the
# prefix that scripts/windows.sh made for this test run, without Wine's debug output.
export WINEPREFIX="${TRIVASTO_WINEPREFIX:-$(cd "$(dirname "$0")/.." && pwd)/build-windows/wine}"
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
