#!/usr/bin/env bash
# Signs every program and DLL of a Windows program folder with Authenticode (osslsigncode),
# in place, so the folder and the zip made of it carry the signatures.
#
#   bash scripts/podpis.sh SLOZKA
#
#   TRIVASTO_PODPIS        the PKCS#12 file (.p12/.pfx) with the code-signing certificate,
#                          its key and chain
#   TRIVASTO_PODPIS_HESLO  its password (empty: none); handed to osslsigncode through a pipe,
#                          never on a command line
#   TRIVASTO_PODPIS_CAS    an RFC 3161 time-stamp server (http://...); empty: no time stamp.
#                          With one, the signatures stay valid after the certificate expires.
#
# Each file is signed into a copy that then replaces it, so a failed signature leaves the
# file unsigned and the script fails, naming it.
set -euo pipefail
SLOZKA="${1:?usage: $0 SLOZKA}"
PODPIS="${TRIVASTO_PODPIS:?TRIVASTO_PODPIS names no PKCS#12 file}"
[ -r "$PODPIS" ] || { echo "podpis.sh: cannot read $PODPIS" >&2; exit 1; }
command -v osslsigncode >/dev/null || { echo "podpis.sh: osslsigncode is missing (apt-get install osslsigncode)" >&2; exit 1; }

cas=()
[ -z "${TRIVASTO_PODPIS_CAS:-}" ] || cas=(-ts "$TRIVASTO_PODPIS_CAS")
pocet=0
while IFS= read -r -d '' f; do
  novy="$f.podpis"
  if ! osslsigncode sign -pkcs12 "$PODPIS" -readpass <(printf '%s' "${TRIVASTO_PODPIS_HESLO:-}") \
      -h sha256 -n "Trivasto" "${cas[@]}" -in "$f" -out "$novy" >"$novy.log" 2>&1; then
    echo "podpis.sh: signing $f failed:" >&2
    cat "$novy.log" >&2
    rm -f "$novy" "$novy.log"
    exit 1
  fi
  rm -f "$novy.log"
  mv -f "$novy" "$f"
  pocet=$((pocet + 1))
done < <(find "$SLOZKA" -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0 | sort -z)
echo "podpis.sh: signed $pocet files in $SLOZKA${cas:+ (time stamp ${TRIVASTO_PODPIS_CAS})}" >&2
