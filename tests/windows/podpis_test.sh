#!/usr/bin/env bash
# The signing of the Windows program folder (scripts/podpis.sh) with a throwaway code-signing
# certificate of a throwaway CA: every program and DLL of a copy of the folder verifies with
# osslsigncode against that CA, the unsigned originals do not, and a wrong password fails
# the script and leaves the files as they were.
#
#   bash tests/windows/podpis_test.sh BUILD_DIR
set -euo pipefail
ZDROJ="$(cd "$(dirname "$0")/../.." && pwd)"
SLOZKA="${1:?usage: $0 BUILD_DIR}/Trivasto"
[ -f "$SLOZKA/Trivasto_hlidac.exe" ] || { echo "no program folder $SLOZKA (bash scripts/windows.sh)"; exit 1; }
T="$(mktemp -d)"
trap 'rm -rf "$T"' EXIT
selhani=0
chyba() { echo "FAILED: $*"; selhani=1; }

cat >"$T/ext.cnf" <<'CNF'
[podpis]
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
CNF
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$T/ca.key" -out "$T/ca.pem" -days 2 \
  -subj "/CN=Trivasto test CA" -addext "basicConstraints=critical,CA:TRUE" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
openssl req -newkey rsa:2048 -nodes -keyout "$T/p.key" -out "$T/p.csr" -subj "/CN=Trivasto test" 2>/dev/null
openssl x509 -req -in "$T/p.csr" -CA "$T/ca.pem" -CAkey "$T/ca.key" -CAcreateserial -out "$T/p.pem" \
  -days 2 -extfile "$T/ext.cnf" -extensions podpis 2>/dev/null
HESLO='tajné heslo; $(nic)'
openssl pkcs12 -export -inkey "$T/p.key" -in "$T/p.pem" -certfile "$T/ca.pem" -out "$T/p.p12" \
  -passout "pass:$HESLO"

cp -r "$SLOZKA" "$T/Trivasto"
mapfile -t SOUBORY < <(cd "$T/Trivasto" && find . -type f \( -iname '*.exe' -o -iname '*.dll' \) | sort)
[ "${#SOUBORY[@]}" -ge 8 ] || chyba "only ${#SOUBORY[@]} programs and DLLs in the folder"

# A wrong password: the script fails and no file changes.
pred="$(cd "$T/Trivasto" && sha256sum "${SOUBORY[@]}")"
if TRIVASTO_PODPIS="$T/p.p12" TRIVASTO_PODPIS_HESLO="jine" bash "$ZDROJ/scripts/podpis.sh" "$T/Trivasto" 2>"$T/err"; then
  chyba "signing with a wrong password succeeded"
fi
[ "$(cd "$T/Trivasto" && sha256sum "${SOUBORY[@]}")" = "$pred" ] || chyba "a failed signing changed files"
[ -z "$(find "$T/Trivasto" -name '*.podpis*')" ] || chyba "a failed signing left temporary files"

# The password goes through a pipe: it is on no command line while osslsigncode runs.
TRIVASTO_PODPIS="$T/p.p12" TRIVASTO_PODPIS_HESLO="$HESLO" bash "$ZDROJ/scripts/podpis.sh" "$T/Trivasto" &
podpis=$!
while kill -0 "$podpis" 2>/dev/null; do
  if grep -qa "tajné heslo" /proc/[0-9]*/cmdline 2>/dev/null; then chyba "the password shows on a command line"; break; fi
  sleep 0.05
done
wait "$podpis" || chyba "signing failed"

for f in "${SOUBORY[@]}"; do
  if ! osslsigncode verify -CAfile "$T/ca.pem" -in "$T/Trivasto/$f" >"$T/v" 2>&1; then
    chyba "$f does not verify:"; cat "$T/v"
  fi
  grep -q "Trivasto test" "$T/v" || chyba "$f: the signer is not named"
  if osslsigncode verify -CAfile "$T/ca.pem" -in "$SLOZKA/$f" >/dev/null 2>&1; then
    chyba "$f of the build folder verifies against the throwaway CA"
  fi
done
# A signature of another CA does not verify against this one.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$T/cizi.key" -out "$T/cizi.pem" -days 2 \
  -subj "/CN=Cizi CA" 2>/dev/null
if osslsigncode verify -CAfile "$T/cizi.pem" -in "$T/Trivasto/Trivasto_hlidac.exe" >/dev/null 2>&1; then
  chyba "the signature verifies against another CA"
fi
[ "$selhani" = 0 ] && echo "signed and verified: ${#SOUBORY[@]} files"
exit "$selhani"
