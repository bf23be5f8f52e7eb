#!/usr/bin/env bash
# scripts/mariadb.sh beside another MariaDB: with port 3306 of the shared server's address
# held (that server counts as the machine's own here), a server of another folder starts on
# the next loopback address, answers there, and the other server keeps running and serving
# untouched, also after this one stops. A port held on every address fails the start and
# leaves its holder alone.
#
#   bash tests/skripty/mariadb_obsazeno_test.sh      (the shared server must be running)
set -euo pipefail
ZDROJ="$(cd "$(dirname "$0")/../.." && pwd)"
SKRIPT="$ZDROJ/scripts/mariadb.sh"
selhani=0
chyba() { echo "FAILED: $*"; selhani=1; }

CIZI="$(bash "$SKRIPT" adresa)" || { echo "the shared server is not running (bash scripts/mariadb.sh start)"; exit 1; }
dotaz() {  # address, statement
  mariadb --no-defaults -h"$1" -P3306 -utrivasto -ptrivasto -N -e "$2"
}
cizi_pid="$(ss -ltnpH "src $CIZI:3306" | grep -o 'pid=[0-9]*' | head -n 1)"
cizi_data="$(dotaz "$CIZI" 'select @@datadir')"
[ -n "$cizi_pid" ] && [ -n "$cizi_data" ] || { echo "the shared server on $CIZI:3306 does not answer"; exit 1; }

T="$(mktemp -d /tmp/trivasto-obsazeno.XXXXXX)"
vlastni() { TRIVASTO_MARIADB_DIR="$T/srv" TRIVASTO_MARIADB_DOBA=600 bash "$SKRIPT" "$@"; }
uklid() {
  vlastni stop >/dev/null 2>&1 || true
  [ -z "${drzitel:-}" ] || kill "$drzitel" 2>/dev/null || true
  rm -rf "$T"
}
trap uklid EXIT

vlastni start 2>"$T/start.err" || { chyba "the start failed:"; cat "$T/start.err"; }
adresa="$(vlastni adresa)"
[ "$adresa" != "$CIZI" ] || chyba "the new server claims the taken address $CIZI"
grep -q "is held by another server, which is left alone; using $adresa:3306" "$T/start.err" ||
  chyba "the start does not say that it moved: $(cat "$T/start.err")"
[ "$(dotaz "$adresa" 'select @@datadir')" = "$T/srv/data/" ] || chyba "$adresa:3306 is not the new server"
dotaz "$adresa" 'select count(*) from trivasto.trivasto' >/dev/null || chyba "no control database on $adresa"
[ "$(vlastni status)" = "running (pid $(cat "$T/srv/mariadbd.pid")) on $adresa:3306, data in $T/srv/data" ] ||
  chyba "status: $(vlastni status)"
vlastni start 2>/dev/null && [ "$(vlastni adresa)" = "$adresa" ] || chyba "a second start moved the server"

for krok in "beside the new one" "after the new one stopped"; do
  [ "$(dotaz "$CIZI" 'select @@datadir')" = "$cizi_data" ] || chyba "the other server does not serve $krok"
  [ "$(ss -ltnpH "src $CIZI:3306" | grep -o 'pid=[0-9]*' | head -n 1)" = "$cizi_pid" ] ||
    chyba "the other server's process changed $krok"
  [ "$krok" = "beside the new one" ] && vlastni stop 2>/dev/null
done
if vlastni adresa >/dev/null 2>&1; then chyba "adresa of a stopped server succeeds"; fi

# A port held on every address: no loopback address is free, the start fails naming it.
port="$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("0.0.0.0", int(sys.argv[1]))); s.listen(); time.sleep(120)' "$port" &
drzitel=$!
for ((i = 0; i < 50; i++)); do ss -ltnH "sport = :$port" | grep -q . && break; sleep 0.1; done
if TRIVASTO_MARIADB_DIR="$T/srv2" TRIVASTO_MARIADB_PORT="$port" bash "$SKRIPT" start 2>"$T/start2.err"; then
  chyba "a start beside a holder of every address succeeded"
  TRIVASTO_MARIADB_DIR="$T/srv2" bash "$SKRIPT" stop || true
fi
grep -q "port $port is held on every address by another server, which is left alone" "$T/start2.err" ||
  chyba "the refusal does not say why: $(cat "$T/start2.err")"
kill -0 "$drzitel" 2>/dev/null || chyba "the holder of every address was ended"

[ "$selhani" = 0 ] && echo "a server of its own on $adresa:3306 beside the one on $CIZI:3306, which kept serving"
exit "$selhani"
