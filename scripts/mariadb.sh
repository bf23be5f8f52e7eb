#!/usr/bin/env bash
# A throwaway MariaDB server for the tests and the demo: port 3306 of one loopback address
# (127.0.0.1, or another when that is taken), its own data directory, a test user and the
# control database with its tables.
#
#   bash scripts/mariadb.sh start    start it (or find it running) and wait until it answers
#   bash scripts/mariadb.sh stop     shut it down (nothing to do when it is not running)
#   bash scripts/mariadb.sh status   exit 0 when it runs, 3 when it does not
#   bash scripts/mariadb.sh socket   print the path of the server's socket (root's way in)
#   bash scripts/mariadb.sh adresa   print the address it listens on (exit 3 when not running);
#                                    the tests and the demo take it as TRIVASTO_MARIADB_HOST
#
# Everything lives under $TRIVASTO_MARIADB_DIR (default /tmp/trivasto-mariadb): data/, the
# socket, the pid file and the server's error log. The database root account is reachable
# only through that socket by the operating-system user who ran the script; over TCP there
# is the user trivasto (password trivasto) with all rights on the databases trivasto%, and
# trivasto_jeden (the same password and rights) whom the server admits one connection at a
# time, for the tests of a server that turns a connection away.
#
# A test's own server: TRIVASTO_MARIADB_DIR and TRIVASTO_MARIADB_PORT give it a folder and
# a port of its own, TRIVASTO_MARIADB_VOLBY further server options (split at blanks, after
# the script's own, so they win: a global --sql-mode, --ssl-cert and --ssl-key, another
# --bind-address on loopback), TRIVASTO_MARIADB_DOBA a lifetime in seconds after which
# the server is ended whatever happens to the test, TRIVASTO_MARIADB_SOKET the socket's path.
#
# Port 3306 of 127.0.0.1 held by another server (the machine's own MariaDB, say): that server
# is never stopped or changed. The throwaway one then listens on the next free loopback address
# (127.0.0.2, ... 127.0.0.9) on the same port, because the program's port is fixed and only
# its Host can differ. A server that holds the port on every address (0.0.0.0 or *) leaves
# no such address: the start then fails, naming it.
set -euo pipefail

ZDROJ="$(cd "$(dirname "$0")/.." && pwd)"
ADRESAR="${TRIVASTO_MARIADB_DIR:-/tmp/trivasto-mariadb}"
PORT="${TRIVASTO_MARIADB_PORT:-3306}"  # the program and the tests use 3306
read -r -a DALSI_VOLBY <<<"${TRIVASTO_MARIADB_VOLBY:-}"
DOBA="${TRIVASTO_MARIADB_DOBA:-}"
DATA="$ADRESAR/data"
# A Unix socket's path holds at most 107 bytes: a folder deep in a build tree (a Wine prefix
# under a long checkout path) gets its socket in /tmp under a name made from the folder's.
SOKET="${TRIVASTO_MARIADB_SOKET:-$ADRESAR/mariadbd.sock}"
if [ -z "${TRIVASTO_MARIADB_SOKET:-}" ] && [ "${#SOKET}" -gt 100 ]; then
  SOKET="/tmp/trivasto-mariadb-$(printf '%s' "$ADRESAR" | md5sum | cut -c1-16).sock"
fi
PID_SOUBOR="$ADRESAR/mariadbd.pid"
ADRESA_SOUBOR="$ADRESAR/adresa"   # the loopback address the running server listens on
LOG="$ADRESAR/mariadbd.err"
ZAMEK="$ADRESAR.lock"
LIMIT_STARTU=90   # seconds a start may take before the script gives up
LIMIT_KONCE=60    # seconds a shutdown may take before the server is killed

zprava() { echo "mariadb.sh: $*" >&2; }

server_program() {
  local p
  for p in /usr/sbin/mariadbd /usr/sbin/mysqld "$(command -v mariadbd 2>/dev/null || true)"; do
    if [ -n "$p" ] && [ -x "$p" ]; then echo "$p"; return 0; fi
  done
  zprava "no MariaDB server program found (install the package mariadb-server)"
  return 1
}

# The pid of our server when it runs, else nothing.
nas_pid() {
  local pid
  [ -f "$PID_SOUBOR" ] || return 0
  pid="$(cat "$PID_SOUBOR" 2>/dev/null || true)"
  [[ "$pid" =~ ^[0-9]+$ ]] || return 0
  [ -d "/proc/$pid" ] || return 0
  # A reused pid of another program is not ours.
  if tr '\0' '\n' <"/proc/$pid/cmdline" 2>/dev/null | grep -qx -- "--datadir=$DATA"; then
    echo "$pid"
  fi
}

# The listeners on the port, one "address:port" a line (IPv6 in brackets, * for all).
naslouchajici() {
  ss -ltnH "sport = :$PORT" 2>/dev/null | awk '{print $4}' || true
}

# The first loopback address whose port is free; fails, naming the holders, when none is.
vybrat_adresu() {
  local obsazene a i
  obsazene="$(naslouchajici)"
  if grep -qxE "(0\.0\.0\.0|\*):$PORT" <<<"$obsazene"; then
    zprava "port $PORT is held on every address by another server, which is left alone:"
    ss -ltnpH "sport = :$PORT" >&2 || true
    zprava "no loopback address is free for a server of its own on port $PORT"
    return 1
  fi
  for i in 1 2 3 4 5 6 7 8 9; do
    a="127.0.0.$i"
    if ! grep -qxF "$a:$PORT" <<<"$obsazene"; then
      [ "$i" = 1 ] || zprava "127.0.0.1:$PORT is held by another server, which is left alone; using $a:$PORT"
      echo "$a"
      return 0
    fi
  done
  zprava "port $PORT is held on 127.0.0.1 to 127.0.0.9 by other servers"
  return 1
}

admin() {
  mariadb-admin --no-defaults --protocol=socket --socket="$SOKET" -uroot "$@"
}

sql_root() {
  mariadb --no-defaults --protocol=socket --socket="$SOKET" -uroot "$@"
}

inicializovat() {
  [ -d "$DATA/mysql" ] && return 0
  rm -rf "$DATA"
  mkdir -p "$DATA"
  local uzivatel
  uzivatel="$(id -un)"
  zprava "creating the data directory $DATA"
  # root: unix_socket login of the operating-system user who runs this script, no password.
  if ! mariadb-install-db --no-defaults --datadir="$DATA" --user="$uzivatel" \
      --auth-root-authentication-method=socket --auth-root-socket-user="$uzivatel" \
      --skip-test-db >"$ADRESAR/install.log" 2>&1; then
    zprava "mariadb-install-db failed; see $ADRESAR/install.log"
    rm -rf "$DATA"
    return 1
  fi
}

spustit_server() {
  local program adresa="$1"
  program="$(server_program)"
  local volby=(
    --no-defaults
    "--datadir=$DATA"
    "--port=$PORT"
    "--bind-address=$adresa"
    --skip-name-resolve
    "--socket=$SOKET"
    "--pid-file=$PID_SOUBOR"
    "--log-error=$LOG"
    --innodb-buffer-pool-size=64M
  )
  # The server refuses to run as root unless told to.
  if [ "$(id -u)" -eq 0 ]; then volby+=(--user=root); fi
  volby+=("${DALSI_VOLBY[@]}")
  local konec=()
  if [ -n "$DOBA" ]; then konec=(timeout "$DOBA"); fi
  rm -f "$PID_SOUBOR"
  # The lock descriptor stays with this script, not with the server.
  setsid "${konec[@]}" "$program" "${volby[@]}" </dev/null >/dev/null 2>&1 9>&- &
  local pid=$!
  local i
  # Bounded wait until the server answers on its socket.
  for ((i = 0; i < LIMIT_STARTU * 5; i++)); do
    if admin ping >/dev/null 2>&1; then
      echo "$adresa" >"$ADRESA_SOUBOR"
      return 0
    fi
    if ! [ -d "/proc/$pid" ]; then
      zprava "the server ended during its start; last lines of $LOG:"
      tail -n 20 "$LOG" >&2 || true
      return 1
    fi
    sleep 0.2
  done
  zprava "the server did not answer within $LIMIT_STARTU s; stopping it"
  kill "$pid" 2>/dev/null || true
  tail -n 20 "$LOG" >&2 || true
  return 1
}

# Test user, control database and its tables; safe to run on every start.
pripravit_databaze() {
  sql_root <<'SQL'
CREATE USER IF NOT EXISTS 'trivasto'@'%' IDENTIFIED BY 'trivasto';
GRANT ALL PRIVILEGES ON `trivasto%`.* TO 'trivasto'@'%';
CREATE USER IF NOT EXISTS 'trivasto_jeden'@'%' IDENTIFIED BY 'trivasto' WITH MAX_USER_CONNECTIONS 1;
GRANT ALL PRIVILEGES ON `trivasto%`.* TO 'trivasto_jeden'@'%';
CREATE DATABASE IF NOT EXISTS trivasto CHARACTER SET cp1250 COLLATE cp1250_general_ci;
SQL
  sql_root trivasto <"$ZDROJ/sql/trivasto.sql"
  # Named time zones (Europe/Prague), for the tests of the summer-time change; loaded once.
  if [ "$(sql_root -N -e 'SELECT COUNT(*) FROM mysql.time_zone_name')" = 0 ]; then
    mariadb-tzinfo-to-sql /usr/share/zoneinfo 2>/dev/null | sql_root mysql
  fi
}

start() {
  mkdir -p "$ADRESAR"
  chmod 700 "$ADRESAR"
  if [ -n "$(nas_pid)" ] && admin ping >/dev/null 2>&1; then
    pripravit_databaze
    zprava "running (pid $(nas_pid)) on $(adresa):$PORT"
    return 0
  fi
  if [ -n "$(nas_pid)" ]; then
    # Ours but not answering (still starting or stuck): start over.
    stop
  fi
  local adresa
  adresa="$(vybrat_adresu)"
  inicializovat
  spustit_server "$adresa"
  pripravit_databaze
  zprava "started (pid $(nas_pid)) on $adresa:$PORT, data in $DATA"
}

stop() {
  local pid i
  pid="$(nas_pid)"
  if [ -z "$pid" ]; then
    rm -f "$PID_SOUBOR"
    zprava "not running"
    return 0
  fi
  admin shutdown >/dev/null 2>&1 || kill -TERM "$pid" 2>/dev/null || true
  for ((i = 0; i < LIMIT_KONCE * 5; i++)); do
    [ -d "/proc/$pid" ] || { zprava "stopped"; return 0; }
    sleep 0.2
  done
  zprava "the server did not end within $LIMIT_KONCE s; killing it"
  kill -KILL "$pid" 2>/dev/null || true
}

status() {
  local pid
  pid="$(nas_pid)"
  if [ -n "$pid" ] && admin ping >/dev/null 2>&1; then
    echo "running (pid $pid) on $(adresa):$PORT, data in $DATA"
    return 0
  fi
  echo "not running"
  return 3
}

# The address of the running server: the one it was started on (a server of an earlier
# version of this script, started before the address was noted, listens on 127.0.0.1).
adresa() {
  local a
  a="$(cat "$ADRESA_SOUBOR" 2>/dev/null || true)"
  [[ "$a" =~ ^127\.0\.0\.[0-9]+$ ]] || a=127.0.0.1
  echo "$a"
}

prikaz="${1:-}"
case "$prikaz" in
  start|stop)
    mkdir -p "$(dirname "$ZAMEK")"
    # One start or stop at a time: parallel test runs share the server.
    exec 9>"$ZAMEK"
    flock -w 300 9 || { zprava "another start or stop does not finish"; exit 1; }
    "$prikaz" ;;
  status) status ;;
  socket) echo "$SOKET" ;;
  adresa)
    if [ -n "$(nas_pid)" ]; then adresa; else zprava "not running"; exit 3; fi ;;
  *) echo "usage: $0 start|stop|status|socket|adresa" >&2; exit 2 ;;
esac
