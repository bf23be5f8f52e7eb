#!/usr/bin/env bash
# The Windows build: a native 64-bit Windows program made on Debian 12 with MinGW-w64 and
# tested under Wine. Idempotent; run as root on a fresh machine.
#
#   bash scripts/windows.sh          packages, libraries, program, program folder and zip
#   bash scripts/windows.sh deps     packages and the Windows builds of the libraries only
#   bash scripts/windows.sh test     everything above, then the Windows test suites under Wine
#                                    (the database server of scripts/mariadb.sh must be running)
#   bash scripts/windows.sh demo     everything but the tests, then the README's demo with the
#                                    program folder under Wine (scripts/demo.sh windows)
#
# The libraries (libcurl with Windows' own TLS, libsodium, MariaDB Connector/C, GoogleTest) are
# built from Debian's source packages into $TRIVASTO_WINDOWS_CACHE (/var/cache/trivasto-windows),
# one folder per library and version, and reused from there: only the first run builds them
# (about ten minutes on two cores). The program is built into build-windows/; the program folder
# is build-windows/Trivasto/ and its zip build-windows/Trivasto-VERSION-windows-x64.zip, with the
# zip's SHA-256 checksum beside it (.sha256, as sha256sum -c reads it). With TRIVASTO_PODPIS
# naming a PKCS#12 file (password in TRIVASTO_PODPIS_HESLO, an RFC 3161 time-stamp server in
# TRIVASTO_PODPIS_CAS) both programs and every DLL of the folder are signed with Authenticode
# before the zip is made (scripts/podpis.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
ZDROJ="$(pwd)"
KROK="${1:-all}"
case "$KROK" in all|deps|test|demo) ;; *) echo "usage: $0 [deps|test|demo]" >&2; exit 2 ;; esac

CACHE="${TRIVASTO_WINDOWS_CACHE:-/var/cache/trivasto-windows}"
BUILD_DIR="${BUILD_DIR:-build-windows}"
MINGW=x86_64-w64-mingw32
TOOLCHAIN="$ZDROJ/cmake/mingw-w64-x86_64.cmake"
JOBS="${JOBS:-2}"
# A changed way of building a library gets a new revision, so the cache does not serve the old one.
RECEPT=r1
declare -A RECEPTY=(
  [mariadb]=r5   # with TLS on Windows' own Schannel, its libraries imported late from System32
  [curl]=r2      # Unicode file names (a CA file under a path with Czech letters)
)

# Versions known to download when the newest one listed is not served (the security suite
# sometimes lists files that are not there yet).
declare -A ZALOZNI=(
  [curl]=7.88.1-10+deb12u15
  [libsodium]=1.0.18-1+deb12u1
  [mariadb]=1:10.11.18-0+deb12u1
)

zprava() { echo "windows.sh: $*" >&2; }

PACKAGES=(
  g++-mingw-w64-x86-64-posix mingw-w64-tools   # the cross compiler (posix threads) and tools
  wine wine64                                  # runs the 64-bit programs and their tests
  xvfb xauth x11-apps                          # a display for Wine's windows, xwd for pixels
  cmake make pkg-config autoconf automake libtool dpkg-dev   # building the libraries
  googletest                                   # GoogleTest's sources
  zip                                          # the program folder's archive
  gcc-mingw-w64-i686                           # 32-bit DLLs of a family's folder, for the tests
  python3-pefile                               # reads the built files' manifest and version back
  osslsigncode                                 # Authenticode signatures (TRIVASTO_PODPIS), their test
)

balicky() {
  local chybi=() p
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || chybi+=("$p")
  done
  [ ${#chybi[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    zprava "missing packages: ${chybi[*]}; run this script as root"
    exit 1
  fi
  zprava "installing ${chybi[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get -o DPkg::Lock::Timeout=900 update -q
  apt-get -o DPkg::Lock::Timeout=900 install -y -q --no-install-recommends "${chybi[@]}"
}

# Debian's source packages: a deb-src copy of the distribution's own entries when none is set up.
zdrojove_balicky() {
  # grep reads to the end: with -q it would stop apt-cache by SIGPIPE, failing the pipe.
  apt-cache showsrc curl 2>/dev/null | grep '^Version:' >/dev/null && return 0
  local puvodni=/etc/apt/sources.list.d/debian.sources
  local nove=/etc/apt/sources.list.d/trivasto-deb-src.sources
  if [ -f "$puvodni" ]; then
    sed 's/^Types:.*/Types: deb-src/' "$puvodni" >"$nove"
  else
    grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' \
      >/etc/apt/sources.list.d/trivasto-deb-src.list
  fi
  zprava "source packages enabled; updating the package lists"
  apt-get -o DPkg::Lock::Timeout=900 update -q >/dev/null
}

# The newest version of a source package the lists name, then the one known to download.
verze_kandidati() {
  local nejnovejsi=""
  local v
  for v in $(apt-cache showsrc "$1" 2>/dev/null | awk '/^Version:/ {print $2}'); do
    if [ -z "$nejnovejsi" ] || dpkg --compare-versions "$v" gt "$nejnovejsi"; then nejnovejsi="$v"; fi
  done
  [ -n "$nejnovejsi" ] && echo "$nejnovejsi"
  [ "${ZALOZNI[$1]:-}" != "$nejnovejsi" ] && echo "${ZALOZNI[$1]:-}"
  return 0
}

# Cache folder of one library version (no ':' of an epoch in a folder name).
slozka() { echo "$CACHE/$1-${2//:/_}-${RECEPTY[$1]:-$RECEPT}"; }

# Unpacks the Debian source of NAME=VERSION (with Debian's patches) into the folder $3;
# fails when the files cannot be downloaded.
stahni() {
  local jmeno="$1" verze="$2" cil="$3" tmp
  tmp="$(mktemp -d "$CACHE/stahovani.XXXXXX")"
  if ! (cd "$tmp" && apt-get source -q --download-only "$jmeno=$verze" >stahovani.log 2>&1); then
    zprava "$jmeno $verze could not be downloaded:"
    tail -n 3 "$tmp/stahovani.log" >&2 || true
    rm -rf "$tmp"
    return 1
  fi
  (cd "$tmp" && dpkg-source --no-check -x ./*.dsc zdroj >/dev/null)
  rm -rf "$cil"
  mv "$tmp/zdroj" "$cil"
  rm -rf "$tmp"
}

postav_curl() {   # source folder, prefix
  cmake -S "$1" -B "$1/build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$2" -DBUILD_SHARED_LIBS=ON -DCURL_USE_SCHANNEL=ON \
    -DCURL_USE_OPENSSL=OFF -DUSE_LIBIDN2=OFF -DCURL_USE_LIBSSH2=OFF -DCURL_ZLIB=OFF \
    -DBUILD_CURL_EXE=OFF -DBUILD_TESTING=OFF -DCURL_DISABLE_LDAP=ON -DENABLE_UNICODE=ON
  cmake --build "$1/build" -j"$JOBS"
  cmake --install "$1/build"
}

postav_libsodium() {
  (cd "$1" && ./autogen.sh -s &&
   ./configure --host=$MINGW --prefix="$2" --disable-ssp CC=$MINGW-gcc-posix &&
   make -j"$JOBS" && make install)
}

postav_mariadb() {   # only the client library: the libmariadb/ folder, TLS through Schannel
  # Schannel's libraries (secur32, crypt32) are imported late: linked against delay-load
  # import libraries, they are loaded by the first TLS call, so a connection without TLS
  # never brings them (nor Kerberos and GnuTLS, which Wine loads with them) into the
  # process; the login plugins import bcrypt the same way. Each comes from the system
  # folder only, never from the program's folder (cmake/delayimp_system32.c). shlwapi's one function the library calls is linked in (cmake/), and its
  # sections stand at page boundaries in the file, so Wine maps it as Windows does.
  local pozde="$1/pozde" k
  mkdir -p "$pozde"
  for k in secur32 crypt32 bcrypt; do
    { echo "LIBRARY $k.dll"; echo EXPORTS
      $MINGW-nm -g --defined-only "/usr/$MINGW/lib/lib$k.a" |
        awk '$2 == "I" && $3 ~ /^__imp_/ {print substr($3, 7)}' | sort -u; } >"$pozde/$k.def"
    $MINGW-dlltool --def "$pozde/$k.def" --dllname "$k.dll" --output-delaylib "$pozde/lib$k.a"
  done
  $MINGW-gcc-posix -O2 -Wall -Wextra -c "$ZDROJ/cmake/shlwapi_cesta.c" -o "$pozde/shlwapi.o"
  $MINGW-ar rcs "$pozde/libshlwapi.a" "$pozde/shlwapi.o"
  $MINGW-gcc-posix -O2 -Wall -Wextra -c "$ZDROJ/cmake/delayimp_system32.c" -o "$pozde/delayimp_system32.o"
  local volby="-L$pozde -Wl,--file-alignment=4096"
  cmake -S "$1/libmariadb" -B "$1/build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$2" -DWITH_SSL=SCHANNEL \
    -DWITH_UNIT_TESTS=OFF -DWITH_CURL=OFF -DWITH_EXTERNAL_ZLIB=OFF \
    -DCMAKE_SHARED_LINKER_FLAGS="$volby $pozde/delayimp_system32.o" -DCMAKE_MODULE_LINKER_FLAGS="$volby $pozde/delayimp_system32.o"
  cmake --build "$1/build" -j"$JOBS"
  cmake --install "$1/build"
}

postav_googletest() {
  cmake -S "$1" -B "$1/build" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$2" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON
  cmake --build "$1/build" -j"$JOBS"
  cmake --install "$1/build"
}

# Builds one library into its cache folder unless that folder is complete; prints the folder.
# A version already built is used as it is, so a run does not download a newer source
# that it may not get (remove the cache folder to build the newest again).
knihovna() {
  local jmeno="$1" verze prefix zdroj kandidati
  kandidati="$(verze_kandidati "$jmeno")"
  for verze in $kandidati; do
    prefix="$(slozka "$jmeno" "$verze")"
    if [ -f "$prefix/.hotovo" ]; then echo "$prefix"; return 0; fi
  done
  for verze in $kandidati; do
    prefix="$(slozka "$jmeno" "$verze")"
    zdroj="$CACHE/zdroj-$jmeno"
    stahni "$jmeno" "$verze" "$zdroj" || continue
    zprava "building $jmeno $verze for $MINGW (log: $prefix.log)"
    rm -rf "$prefix"
    if ! "postav_$jmeno" "$zdroj" "$prefix" >"$prefix.log" 2>&1; then
      zprava "building $jmeno $verze failed; the end of $prefix.log:"
      tail -n 30 "$prefix.log" >&2
      exit 1
    fi
    rm -rf "$zdroj"
    touch "$prefix/.hotovo"
    echo "$prefix"
    return 0
  done
  zprava "no version of $jmeno could be downloaded"
  exit 1
}

# GoogleTest's sources come with Debian's googletest package (/usr/src/googletest).
googletest() {
  local verze prefix
  verze="$(dpkg-query -W -f='${Version}' googletest)"
  prefix="$(slozka googletest "$verze")"
  if [ ! -f "$prefix/.hotovo" ]; then
    rm -rf "$CACHE/zdroj-googletest" "$prefix"
    cp -r /usr/src/googletest "$CACHE/zdroj-googletest"
    zprava "building googletest $verze for $MINGW (log: $prefix.log)"
    if ! postav_googletest "$CACHE/zdroj-googletest" "$prefix" >"$prefix.log" 2>&1; then
      zprava "building googletest failed; the end of $prefix.log:"
      tail -n 30 "$prefix.log" >&2
      exit 1
    fi
    rm -rf "$CACHE/zdroj-googletest"
    touch "$prefix/.hotovo"
  fi
  echo "$prefix"
}

balicky
mkdir -p "$CACHE"
# One run at a time builds into the cache.
exec 9>"$CACHE/.zamek"
flock 9
zdrojove_balicky
PREFIXY=()
for k in curl libsodium mariadb; do PREFIXY+=("$(knihovna "$k")"); done
PREFIXY+=("$(googletest)")
flock -u 9
zprava "libraries: ${PREFIXY[*]}"
[ "$KROK" = deps ] && exit 0

# ---- the program, built with the toolchain file against the libraries above
PREFIX_SEZNAM="$(IFS=';'; echo "${PREFIXY[*]}")"
BIN="$BUILD_DIR/bin"
cmake -S . -B "$BUILD_DIR" -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN" \
  -DTRIVASTO_WINDOWS_PREFIXES="$PREFIX_SEZNAM" \
  -DCMAKE_CROSSCOMPILING_EMULATOR="$ZDROJ/scripts/wine.sh" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS"

# Copies a file into place unless the same bytes are there already: a library of another
# revision in the cache may be older than the copy it replaces, so dates do not tell.
kopie() {
  local zdroj="$1" cil="$2"
  [ -d "$cil" ] && cil="$cil/$(basename "$zdroj")"
  cmp -s "$zdroj" "$cil" || cp -f "$zdroj" "$cil"
}

# DLLs a Windows program or library imports, found among the toolchain's and the
# libraries' own; what is found nowhere there is Windows' own (kernel32, ws2_32, ...).
HLEDAT_DLL=("/usr/lib/gcc/$MINGW/"*-posix "/usr/$MINGW/lib")
for p in "${PREFIXY[@]}"; do HLEDAT_DLL+=("$p/bin" "$p/lib" "$p/lib/mariadb"); done
najdi_dll() {
  local d
  for d in "${HLEDAT_DLL[@]}"; do
    [ -f "$d/$1" ] && { echo "$d/$1"; return 0; }
  done
  return 1
}
# Copies every DLL the given files need, and the DLLs those need, into the folder $1.
kopirovat_dll() {
  local cil="$1"; shift
  local fronta=("$@") hotovo=" " f jmeno cesta
  while [ ${#fronta[@]} -gt 0 ]; do
    f="${fronta[0]}"; fronta=("${fronta[@]:1}")
    [ -f "$f" ] || continue   # a pattern that matched nothing
    for jmeno in $($MINGW-objdump -p "$f" | awk '/DLL Name:/ {print $3}'); do
      case "$hotovo" in *" ${jmeno,,} "*) continue ;; esac
      hotovo+="${jmeno,,} "
      cesta="$(najdi_dll "$jmeno")" || continue
      kopie "$cesta" "$cil"
      fronta+=("$cesta")
    done
  done
}

# The client library with its plugins, in the program's own folder inside the program
# folder: hlidac_knihovny\libmariadb.dll (the library's own name) and its plugins in
# hlidac_knihovny\plugin\. A family's folder may hold a 32-bit libmysql.dll and plugins of
# the same names as ours, which copying our folder over it must not replace; the program
# loads a libmysql.dll of its folder only when it is a 64-bit one, and otherwise its own.
MARIADB_DLL="$(find "${PREFIXY[@]}" -name libmariadb.dll | head -n 1)"
[ -n "$MARIADB_DLL" ] || { zprava "libmariadb.dll is missing in the cache"; exit 1; }
KNIHOVNY=hlidac_knihovny
# The authentication plugins a server may ask for beyond mysql_native_password (built into
# the library): MySQL 8's default caching_sha2_password, sha256_password and MariaDB's
# ed25519. The program sets the library's plugin folder to the "plugin" folder beside the
# library it loaded, so no plugin of another folder is loaded. dialog and
# mysql_clear_password stay out: on a connection without TLS they would hand the password
# over in clear text.
ZASUVNE_MODULY=()
for z in caching_sha2_password sha256_password client_ed25519; do
  cesta="$(dirname "$MARIADB_DLL")/plugin/$z.dll"
  [ -f "$cesta" ] || { zprava "the client library's plugin $z.dll is missing in the cache"; exit 1; }
  ZASUVNE_MODULY+=("$cesta")
done
# Copies the client library and its plugins into the folder $1/hlidac_knihovny, with the
# DLLs they need beside the library.
klientska_knihovna() {
  local k="$1/$KNIHOVNY" z
  mkdir -p "$k/plugin"
  kopie "$MARIADB_DLL" "$k/libmariadb.dll"
  for z in "${ZASUVNE_MODULY[@]}"; do kopie "$z" "$k/plugin"; done
  kopirovat_dll "$k" "$k/libmariadb.dll" "$k/plugin"/*.dll
}
# The update's libraries: the programs load them only when an update runs, so no program
# imports them; they are copied by name into $1/hlidac_knihovny, with the DLLs they need.
KNIHOVNY_AKTUALIZACE=()
for k in libcurl.dll libsodium-23.dll; do
  cesta="$(najdi_dll "$k")" || { zprava "$k is missing in the cache"; exit 1; }
  KNIHOVNY_AKTUALIZACE+=("$cesta")
done
knihovny_aktualizace() {
  local k="$1/$KNIHOVNY" c
  mkdir -p "$k"
  for c in "${KNIHOVNY_AKTUALIZACE[@]}"; do kopie "$c" "$k"; done
  kopirovat_dll "$k" "$k/libcurl.dll" "$k/libsodium-23.dll"
}
mkdir -p "$BIN"
# The library and plugins of the earlier layout, beside the programs, would be loaded first.
rm -f "$BIN/libmysql.dll" "$BIN/caching_sha2_password.dll" "$BIN/sha256_password.dll" \
      "$BIN/client_ed25519.dll"
klientska_knihovna "$BIN"
knihovny_aktualizace "$BIN"
kopirovat_dll "$BIN" "$BIN"/*.exe "$BIN"/*.dll

# Windows' own DLLs, which a program folder never ships. Every other DLL that a file of
# the folder imports must be in the folder, or the program would not start on a clean machine.
SYSTEMOVE_DLL=(advapi32 bcrypt comctl32 crypt32 gdi32 kernel32 msvcrt secur32 shell32 shlwapi
               user32 ws2_32)
kontrola_slozky() {
  local f jmeno chybi=0
  for f in "$1"/*.exe "$1"/*.dll; do
    [ -f "$f" ] || continue
    for jmeno in $($MINGW-objdump -p "$f" | awk '/DLL Name:/ {print $3}'); do
      case " ${SYSTEMOVE_DLL[*]} " in *" $(basename "${jmeno,,}" .dll) "*) continue ;; esac
      # The file system is case-sensitive here and Windows' loader is not.
      [ -n "$(find "$1" -maxdepth 1 -iname "$jmeno" -print -quit)" ] && continue
      zprava "$(basename "$f") imports $jmeno, which is neither in $1 nor one of Windows' own"
      chybi=1
    done
  done
  return $chybi
}

# ---- the program folder and its zip
PROGRAMY=()
for p in Trivasto_hlidac.exe Trivasto_aktualizace.exe; do
  [ -f "$BIN/$p" ] && PROGRAMY+=("$BIN/$p")
done
if [ ${#PROGRAMY[@]} -eq 2 ]; then
  # The project's one version number, from project() in CMakeLists.txt.
  VERZE="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD_DIR/CMakeCache.txt")"
  [ -n "$VERZE" ] || { zprava "no project version in $BUILD_DIR/CMakeCache.txt"; exit 1; }
  SLOZKA="$BUILD_DIR/Trivasto"
  ZIP="Trivasto-$VERZE-windows-x64.zip"
  rm -rf "$SLOZKA" "$BUILD_DIR"/Trivasto-*windows-x64.zip "$BUILD_DIR"/Trivasto-*windows-x64.zip.sha256
  mkdir -p "$SLOZKA"
  cp "${PROGRAMY[@]}" "$SLOZKA/"
  klientska_knihovna "$SLOZKA"
  knihovny_aktualizace "$SLOZKA"
  kopirovat_dll "$SLOZKA" "${PROGRAMY[@]}"
  for d in "$SLOZKA" "$SLOZKA/$KNIHOVNY" "$SLOZKA/$KNIHOVNY/plugin"; do
    kontrola_slozky "$d" || { zprava "the program folder is incomplete"; exit 1; }
  done
  # The folder is for running, not debugging: the debug information stays in build-windows/.
  # One file a call: strip given several PE files sets the file alignment of some to its
  # default, and the programs' and client library's sections are to stay page-aligned.
  find "$SLOZKA" -type f \( -name '*.exe' -o -name '*.dll' \) -exec $MINGW-strip --strip-debug {} \;
  # Signed after the last change of their bytes and before the zip and its checksum.
  if [ -n "${TRIVASTO_PODPIS:-}" ]; then
    bash scripts/podpis.sh "$SLOZKA"
  else
    zprava "TRIVASTO_PODPIS is not set: the programs and DLLs stay unsigned"
  fi
  (cd "$BUILD_DIR" && zip -q -r -X "$ZIP" Trivasto && sha256sum "$ZIP" >"$ZIP.sha256")
  zprava "program folder $SLOZKA: $(cd "$SLOZKA" && find . -type f | sed 's|^\./||' | sort | tr '\n' ' ')"
  zprava "$BUILD_DIR/$ZIP ($(du -b "$BUILD_DIR/$ZIP" | cut -f1) bytes), checksum in $ZIP.sha256"
else
  zprava "the programs are not built for Windows yet; no program folder"
fi
[ "$KROK" = demo ] && exec bash scripts/demo.sh windows
[ "$KROK" = test ] || exit 0

# ---- the Windows suites under Wine: one fresh prefix per run, a display from Xvfb
# The database of the suites is scripts/mariadb.sh's, on the loopback address it chose.
if [ -z "${TRIVASTO_MARIADB_HOST:-}" ]; then
  TRIVASTO_MARIADB_HOST="$(bash scripts/mariadb.sh adresa 2>/dev/null || echo 127.0.0.1)"
  export TRIVASTO_MARIADB_HOST
fi
export TRIVASTO_WINEPREFIX="$ZDROJ/$BUILD_DIR/wine"
export WINEPREFIX="$TRIVASTO_WINEPREFIX" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineserver -k >/dev/null 2>&1 || true   # a server left from an earlier run of this prefix
rm -rf "$WINEPREFIX"
zprava "preparing the Wine prefix $WINEPREFIX"
mkdir -p "$WINEPREFIX"
trap 'WINEPREFIX="$TRIVASTO_WINEPREFIX" wineserver -k >/dev/null 2>&1 || true' EXIT
# Wine's display side starts with the first program of the prefix and keeps the display
# it found: the prefix is made inside the same Xvfb session the tests run in.
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  wineserver -p   # one server for the whole run, ended on exit
  wineboot -i >/dev/null 2>&1
  # The display side comes up with the first window; made here once, before the suites race for it.
  pomocnik="$1/bin/trivasto_windows_pomocnik.exe"
  wine "$pomocnik" displej </dev/null >/dev/null 2>&1 ||
    echo "windows.sh: the first window of the prefix failed ($?)" >&2
  # Wine ends its desktop process a few seconds after the last window is gone and starts it
  # again from the next program that makes one; started from a test, it would hold that
  # test'"'"'s output pipe, and CTest would wait for it until the end of the run. A window
  # kept for the whole run keeps the one desktop process, whose streams go nowhere.
  wine "$pomocnik" displej drzet </dev/null >/dev/null 2>&1 &
  rc=0
  ctest --test-dir "$1" --output-on-failure --timeout 600 -j"$2" "${@:3}" || rc=$?
  wineserver -k
  exit "$rc"' \
  _ "$BUILD_DIR" "$JOBS" "${@:2}"
