#!/usr/bin/env bash
# Builds the Win32 drawings of the windows with MinGW-w64 and runs their tests under Wine
# with a virtual display: bash scripts/okna_win32.sh [GoogleTest arguments...]
# Needs g++-mingw-w64-x86-64-posix, wine, wine64, xvfb, the MariaDB headers (declarations
# only) and GoogleTest built for x86_64-w64-mingw32 (GTEST_WIN, default: the cached build).
set -euo pipefail
cd "$(dirname "$0")/.."
GTEST_WIN=${GTEST_WIN:-$(ls -d /var/cache/trivasto-windows/googletest-* 2>/dev/null | tail -1)}
[ -d "$GTEST_WIN/include/gtest" ] || { echo "GoogleTest for MinGW not found (GTEST_WIN)" >&2; exit 1; }
VEN=${VEN:-build-okna-win32}
mkdir -p "$VEN"
x86_64-w64-mingw32-g++-posix -std=c++20 -O1 -Wall -Wextra -I. -I"$GTEST_WIN/include" \
  -isystem /usr/include/mariadb \
  ui/Aplikace_Win32.cpp ui/Casovac_Win32.cpp ui/MessagesCZ.cpp ui/MessagesCZ_Win32.cpp \
  ui/Okno_Win32.cpp util/Text.cpp sql/SQL_Okno.cpp sql/SQL_Okno_Win32.cpp update/FTP_Okno.cpp \
  update/FTP_Okno_Win32.cpp update/Okno_Obrazku.cpp update/Okno_Obrazku_Win32.cpp \
  app/Trivasto_hlidac_f_Win32.cpp tests/ui/Okna_Win32_test.cpp \
  -L"$GTEST_WIN/lib" -lgtest_main -lgtest -luser32 -lgdi32 -lcomctl32 -lshell32 \
  -static -o "$VEN/Okna_Win32_test.exe"
export WINEPREFIX=${WINEPREFIX:-$PWD/$VEN/wine}
export WINEDEBUG=-all
[ -d "$WINEPREFIX" ] || xvfb-run -a wineboot -i >/dev/null 2>&1 || true
xvfb-run -a -s "-screen 0 1024x768x24" wine "$VEN/Okna_Win32_test.exe" "$@"
