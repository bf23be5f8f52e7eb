#!/usr/bin/env bash
# A throwaway HTTP server on loopback answering GET /json with a file's content (an
# IP-information document); it ends by itself.
#
#   http_json.sh --soubor FILE [--port N] [--port-file FILE] [--doba SECONDS]
set -euo pipefail
exec /usr/bin/python3 "$(dirname "$0")/testovaci_server.py" json "$@"
