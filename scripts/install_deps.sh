#!/usr/bin/env bash
# Installs the Debian packages the watchdog needs to build, run and be tested.
# Idempotent: packages already present are skipped; runs as root on Debian 12.
set -euo pipefail

PACKAGES=(
  g++ cmake pkg-config make
  qt6-base-dev                      # widgets, timers, event loop
  libmariadb-dev libmariadb3        # MySQL client API (header; library loaded at run time)
  libcurl4-openssl-dev              # FTP and HTTP client of the update
  libsodium-dev minisign            # update signatures (verify; minisign signs in tests)
  mariadb-server mariadb-client     # throwaway control database for tests and the demo
  tzdata                            # named time zones the database tests load
  python3-pyftpdlib python3-openssl # throwaway FTP server for tests (with TLS)
  python3-cryptography              # the fake MySQL server's RSA key in the login tests
  openssl                           # certificates the TLS tests make
  libgtest-dev libgmock-dev         # tests
  libbenchmark-dev                  # benchmarks (bench/, scripts/bench.sh)
  libxcb1-dev                       # top-level window titles on a display
  xvfb xauth x11-utils              # a real display for window checks
  procps psmisc iproute2            # ps, fuser, ss used by the test scripts
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install_deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "install_deps: missing packages: ${missing[*]}; run this script as root" >&2
  exit 1
fi

echo "install_deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
# A mariadb-server installed just now starts the distribution's own server and enables it
# for every boot: a service this run brought, which the tests and the demo do not use (their
# server is scripts/mariadb.sh's). It is stopped and kept off again, so the machine runs no
# database it did not run before. A mariadb-server that was already installed is never
# touched, running or not.
case " ${missing[*]} " in
  *" mariadb-server "*)
    if [ -d /run/systemd/system ] && command -v systemctl >/dev/null 2>&1; then
      systemctl stop mariadb >/dev/null 2>&1 || true
      systemctl disable mariadb >/dev/null 2>&1 || true
    elif command -v service >/dev/null 2>&1; then
      service mariadb stop >/dev/null 2>&1 || true
    fi ;;
esac
