#!/usr/bin/env bash
# The watchdog's main job on a throwaway local database, start to end:
#  - installs and builds (scripts/build.sh), starts the throwaway MariaDB (scripts/mariadb.sh);
#  - makes a demo control database with one job of this computer and a program folder with
#    the watchdog, a stand-in backup application (scripts/demo/Trivasto.exe) and copy tool;
#  - starts the backup, which copies for a few seconds and then hangs;
#  - runs the watchdog with the inactivity limit of one minute: it finds the hang, ends the
#    backup and the copy tool, starts the backup again, sees that run end and ends itself;
#  - prints both log files and cleans up (the database server stays only if it ran before).
#
#   bash scripts/demo.sh            the Linux program
#   bash scripts/demo.sh windows    the Windows program folder of scripts/windows.sh under
#                                   Wine (its own Wine prefix, a display from Xvfb), with the
#                                   Windows stand-in of the tests as backup and copy tool;
#                                   run by `bash scripts/windows.sh demo`, which builds it
set -euo pipefail
cd "$(dirname "$0")/.."
ZDROJ="$(pwd)"
WINDOWS=0
case "${1:-}" in
  "") bash scripts/build.sh ;;
  windows) WINDOWS=1 ;;
  *) echo "usage: $0 [windows]" >&2; exit 2 ;;
esac
if [ "$WINDOWS" = 1 ] && [ -z "${TRIVASTO_DEMO_XVFB:-}" ]; then
  bash scripts/install_deps.sh   # the database server and its client
  # The whole demo in one Xvfb session: Wine's display side keeps the display it found first.
  export TRIVASTO_DEMO_XVFB=1
  exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" windows
fi

server_uz_bezel=0
bash scripts/mariadb.sh status >/dev/null 2>&1 && server_uz_bezel=1
bash scripts/mariadb.sh start
# 127.0.0.1, or another loopback address when the machine's own server holds 127.0.0.1:3306.
DB_HOST="$(bash scripts/mariadb.sh adresa)"
export TRIVASTO_MARIADB_HOST="$DB_HOST"

export TRIVASTO_DEMO_DB=trivasto_demo TRIVASTO_DEMO_USER=trivasto MYSQL_PWD=trivasto
PC="$(hostname | cut -d. -f1 | cut -c1-15 | tr '[:lower:]' '[:upper:]')"
export TRIVASTO_DEMO_PC="$PC"
JOB=DEMO
DEMO="$(mktemp -d /tmp/trivasto-demo.XXXXXX)"
sql() { mariadb --no-defaults -h"$DB_HOST" -P3306 -u"$TRIVASTO_DEMO_USER" "$@"; }

uklid() {
  [ "$WINDOWS" = 0 ] || WINEPREFIX="$DEMO/wine" wineserver -k 2>/dev/null || true
  pkill -KILL -f "$DEMO/" 2>/dev/null || true
  sql -e "drop database if exists $TRIVASTO_DEMO_DB" 2>/dev/null || true
  rm -rf "$DEMO"
  [ "$server_uz_bezel" = 1 ] || bash scripts/mariadb.sh stop
}
trap uklid EXIT

echo "== control database $TRIVASTO_DEMO_DB with the job $JOB of this computer ($PC)"
sql -e "drop database if exists $TRIVASTO_DEMO_DB; create database $TRIVASTO_DEMO_DB character set cp1250"
sql "$TRIVASTO_DEMO_DB" < sql/trivasto.sql
sql "$TRIVASTO_DEMO_DB" -e "insert into trivasto (pc, data_name, data_host, zdroj, cil)
                            values ('$PC', '$JOB', '$PC', '/srv/data', '/zaloha/data')"

echo "== program folder $DEMO"
if [ "$WINDOWS" = 1 ]; then
  # The folder an administrator unpacks; the stand-in records its runs through the client
  # library beside it and waits as the copy tool.
  cp -r build-windows/Trivasto/. "$DEMO/"
  cp build-windows/bin/trivasto_windows_zastupce.exe "$DEMO/Trivasto.exe"
  cp build-windows/bin/trivasto_windows_zastupce.exe "$DEMO/RoboCopy.exe"
else
  cp build/bin/Trivasto_hlidac.exe scripts/demo/Trivasto.exe "$DEMO/"
  cp "$(command -v sleep)" "$DEMO/RoboCopy.exe"
fi
# Trivasto.ini is cp1250 with CR LF line ends, as the family's programs write it.
printf '[%s - Databáze]\r\nHost=%s\r\nUser=%s\r\nDatabase=%s\r\n[%s - TRIVASTO_HLIDAC.EXE]\r\nDoba nečinnosti=1\r\n' \
  "$PC" "$DB_HOST" "$TRIVASTO_DEMO_USER" "$TRIVASTO_DEMO_DB" "$PC" | iconv -f UTF-8 -t CP1250 >"$DEMO/Trivasto.ini"
# Trivasto.dat: the password scrambled as the family's programs store it.
python3 - "$DEMO/Trivasto.dat" "$MYSQL_PWD" <<'PY'
import struct, sys
heslo, k = sys.argv[2].encode("cp1250"), 7
slova = [k, k + len(heslo)] + [c + (i + 1) * k for i, c in enumerate(heslo)]
open(sys.argv[1], "wb").write(struct.pack("<%di" % len(slova), *slova))
PY

# The backup, then the watchdog; the exit code is the watchdog's.
beh() {
  start=$(date +%s)
  echo "== starting the backup $JOB"
  "$@" "$DEMO/Trivasto.exe" "$JOB" &
  sleep 2
  echo "== starting the watchdog: $DEMO/Trivasto_hlidac.exe $JOB (limit 1 minute; about 90 s)"
  timeout 300 "$@" "$DEMO/Trivasto_hlidac.exe" "$JOB"
}
set +e
if [ "$WINDOWS" = 1 ]; then
  # A fresh Wine prefix of the demo's own, ended and removed with the folder.
  export WINEPREFIX="$DEMO/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  echo "== preparing the Wine prefix $WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  wineserver -p
  wineboot -i >/dev/null 2>&1
  beh wine
else
  beh
fi
rc=$?
set -e
echo "== the watchdog ended with exit code $rc, $(( $(date +%s) - start )) s after the backup started"

for f in "$DEMO/Log/$PC/TRIVASTO_HLIDAC.EXE/${JOB}_OK.log" "$DEMO/Log/$PC/TRIVASTO_HLIDAC.EXE/${JOB}_ERRORS.log"; do
  echo "== ${f#"$DEMO"/}"
  if [ -f "$f" ]; then iconv -f CP1250 -t UTF-8 "$f" | tr -d '\r'; else echo "(no file)"; fi
done
echo "== runs of the job in trivasto_log"
sql "$TRIVASTO_DEMO_DB" -t -e "select id, spusteno, ukonceno, id_procesu_trivasto, id_procesu_robocopy, posledni_aktivita from trivasto_log order by id"
[ "$rc" -eq 0 ]
