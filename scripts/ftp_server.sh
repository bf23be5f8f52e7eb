#!/usr/bin/env bash
# A throwaway FTP server on loopback for the update tests and for trying an update by
# hand: pyftpdlib with one user whose home is a folder; it ends by itself.
#
#   ftp_server.sh --dir DIR --user USER --password PASS [--port N] [--port-file FILE]
#                 [--doba SECONDS] [--divna-velikost NAME] [--prava PERMS]
#                 [--kapkovy-vypis] [--nekonecny NAME] [--tls-cert FILE --tls-key FILE]
#
# See scripts/testovaci_server.py for the options. Debian's python is used on purpose:
# it is the one that has pyftpdlib.
set -euo pipefail
exec /usr/bin/python3 "$(dirname "$0")/testovaci_server.py" ftp "$@"
