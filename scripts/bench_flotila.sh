#!/usr/bin/env bash
# The fleet benchmark: N watchdogs started at once against one control database of their
# own (a throwaway server of scripts/mariadb.sh on a free loopback address), for N = 50 and
# 200 at the server's 151 connections and N = 100 at 50; the server's connections,
# statements and CPU time, the watchdogs' CPU time and memory, and how they come back
# after the server's restart. Figures only: nothing here fails on a number.
#
#   bash scripts/bench_flotila.sh      build bench_flotila and the watchdog into build/ and
#                                      measure build/bin/Trivasto_hlidac.exe (about 15 minutes)
#   bash scripts/bench_flotila.sh --program DIR/Trivasto_hlidac.exe
#                                      measure another program (an earlier build), the
#                                      raw figures named after its folder
#   BUILD_DIR=build-x bash scripts/bench_flotila.sh
#   bash scripts/bench_flotila.sh --okno 60 --scenar 20 --scenar 40:20
#                                      other options go to bench_flotila: a shorter window,
#                                      other scenarios (N[:max_connections]), --start S,
#                                      --obnova S (see bench/Flotila_bench.cpp)
#
# The server runs only while the benchmark does: it is stopped at the end, on failure too,
# and ends by itself after its lifetime should everything here be killed.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
VYSLEDKY="$BUILD_DIR/bench/vysledky"

PROGRAM=""
VOLBY=("$@")
for ((i = 0; i < ${#VOLBY[@]}; i++)); do
  if [ "${VOLBY[$i]}" = --program ] && [ $((i + 1)) -lt ${#VOLBY[@]} ]; then PROGRAM="${VOLBY[$((i + 1))]}"; fi
done
CILE=(bench_flotila)
NAZEV=flotila
if [ -z "$PROGRAM" ]; then
  CILE+=(trivasto_hlidac)
else
  [ -f "$PROGRAM" ] || { echo "bench_flotila.sh: no program $PROGRAM" >&2; exit 1; }
  NAZEV="flotila_$(basename "$(dirname "$(realpath "$PROGRAM")")")"
fi

bash scripts/install_deps.sh >&2
cmake -S . -B "$BUILD_DIR" >&2
cmake --build "$BUILD_DIR" --target "${CILE[@]}" -j"$(nproc)" >&2

SERVER="$(mktemp -d /tmp/trivasto-flotila.XXXXXX)"
uklid() {
  TRIVASTO_MARIADB_DIR="$SERVER/server" bash scripts/mariadb.sh stop >/dev/null 2>&1 || true
  rm -rf "$SERVER"
}
trap uklid EXIT
mkdir -p "$VYSLEDKY"

echo "== fleet of watchdogs${PROGRAM:+ of $PROGRAM} (about 15 minutes)" >&2
"$BUILD_DIR/bench/bench_flotila" --server "$SERVER/server" "$@" \
  >"$VYSLEDKY/$NAZEV.txt" 2>"$VYSLEDKY/$NAZEV.err"

/usr/bin/python3 - "$VYSLEDKY/$NAZEV.txt" <<'PY'
import re, sys
h, scen = {}, []
for line in open(sys.argv[1]):
    if not line.strip():
        continue
    name, value = line.split()
    h[name] = float(value)
    s = name.split("/")[0]
    if s not in scen:
        scen.append(s)

def kody(s):
    k = sorted((int(n.split("_")[-1]), int(v)) for n, v in h.items()
               if n.startswith(f"{s}/skoncilo/kod_") and n.count("/") == 2)
    if not k:
        return "none"
    return ", ".join(f"code {c}: {p} (after {h[f'{s}/skoncilo/kod_{c}/po_s']:.0f} s)" for c, p in k)

# A row: its label and what stands in each scenario's column, the figures in braces by their
# names after the scenario's with a format; "t" a time in seconds, where -1 means never.
radky = [
    ("watchdogs / max_connections", "{hlidacu:.0f} / {max_connections:.0f}"),
    ("start: all watching after", "{start/vse_s:t}"),
    ("start: watching", "{start/sleduje:.0f}"),
    ("start: peak connections", "{start/spojeni_max:.0f}"),
    ("start: refused connections (at accept + at login)", "{start/odmitnuto:.0f} + {start/aborted_connects:.0f}"),
    ("window length", "{okno/s:.0f} s"),
    ("running / watching", "{okno/bezi:.0f} / {okno/sleduje:.0f}"),
    ("state ceka_na_databazi", "{okno/ceka_na_databazi:.0f}"),
    ("peak connections (Max_used_connections)", "{okno/spojeni_max:.0f}"),
    ("connections sampled: peak / mean", "{okno/spojeni_max_vzorky:.0f} / {okno/spojeni_prumer_vzorky:.1f}"),
    ("statements/s (Questions)", "{okno/dotazy_za_s:.2f}"),
    ("connections/s (Connections)", "{okno/spojeni_za_s:.2f}"),
    ("refused connections (at accept + at login)", "{okno/odmitnuto:.0f} + {okno/aborted_connects:.0f}"),
    ("server CPU per watchdog-hour", "{okno/server_cpu_s_za_hlidac_h:.2f} s"),
    ("watchdog CPU per hour: mean / max", "{okno/hlidac_cpu_s_za_h/prumer:.2f} / {okno/hlidac_cpu_s_za_h/max:.2f} s"),
    ("watchdog RSS: mean / max", "{okno/rss_mib/prumer:.1f} / {okno/rss_mib/max:.1f} MiB"),
    ("watchdog PSS: mean / max", "{okno/pss_mib/prumer:.1f} / {okno/pss_mib/max:.1f} MiB"),
    ("restart: server away for", "{obnova/vypadek_s:.1f} s"),
    ("restart: running / watching before", "{obnova/bezi:.0f} / {obnova/sledovalo:.0f}"),
    ("restart: all running checked again after", "{obnova/vsichni_s:t}"),
    ("restart: all watching before checked after", "{obnova/sledovali_s:t}"),
    ("restart: never came back", "{obnova/nevratilo:.0f}"),
    ("restart: peak connections (sampled)", "{obnova/spojeni_max:.0f} ({obnova/spojeni_max_vzorky:.0f})"),
    ("restart: refused connections (at accept + at login)",
     "{obnova/odmitnuto:.0f} + {obnova/aborted_connects:.0f}"),
    ("ended by themselves (mean time from start)", kody),
]

def bunka(s, vzor):
    if callable(vzor):
        return vzor(s)
    def hodnota(m):
        v = h[f"{s}/{m[1]}"]
        if m[2] == "t":
            return "never" if v < 0 else f"{v:.1f} s"
        return format(v, m[2])
    return re.sub(r"\{([^}:]+):([^}]+)\}", hodnota, vzor)

w = max(len(r[0]) for r in radky)
sloupce = [[bunka(s, vzor) for s in scen] for _, vzor in radky]
# A scenario by its watchdogs and, when lowered, the server's connections.
scen_nazvy = [f"N={h[s + '/hlidacu']:.0f}" + (f", max {h[s + '/max_connections']:.0f}" if "m" in s else "")
              for s in scen]
sirky = [max(len(s), *(len(r[i]) for r in sloupce)) for i, s in enumerate(scen_nazvy)]
print(f"| {'figure':<{w}} | " + " | ".join(f"{s:>{sirky[i]}}" for i, s in enumerate(scen_nazvy)) + " |")
print(f"|{'-' * (w + 2)}|" + "|".join("-" * (x + 2) for x in sirky) + "|")
for (nazev, _), hodnoty in zip(radky, sloupce):
    print(f"| {nazev:<{w}} | " + " | ".join(f"{v:>{sirky[i]}}" for i, v in enumerate(hodnoty)) + " |")
PY
