#!/usr/bin/env bash
# Builds and runs all benchmarks against the throwaway database server and prints one
# table. Figures only: nothing here fails on a number.
#
#   bash scripts/bench.sh              build into build/ (Linux) and build-windows/ (the
#                                      Windows program, scripts/windows.sh) and run
#                                      everything (about 7 minutes)
#   BUILD_DIR=build-x WINDOWS_BUILD_DIR=build-windows-x bash scripts/bench.sh
#   BENCH_WINDOWS=0 bash scripts/bench.sh    the Linux program only
#   BENCH_WINDOWS_PRED=DIR bash scripts/bench.sh
#                                      also an earlier Windows program folder DIR, in the
#                                      same prefix right after the current one (before/after)
#
# The database server of scripts/mariadb.sh is started when it is not running, and then
# stopped again at the end; one that was running is left running. The Windows watchdog
# runs under Wine in a fresh prefix ($WINDOWS_BUILD_DIR/bench/wine) on a display of Xvfb.
# Many watchdogs against one server of their own: scripts/bench_flotila.sh (about 15 minutes).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
WINDOWS_BUILD_DIR="${WINDOWS_BUILD_DIR:-build-windows}"
BENCH_WINDOWS="${BENCH_WINDOWS:-1}"
BENCH_WINDOWS_PRED="${BENCH_WINDOWS_PRED:-}"
VYSLEDKY="$BUILD_DIR/bench/vysledky"

bash scripts/install_deps.sh >&2
cmake -S . -B "$BUILD_DIR" >&2
cmake --build "$BUILD_DIR" --target bench_dotaz bench_log bench_hlidac bench_holy_qt -j"$(nproc)" >&2
if [ "$BENCH_WINDOWS" = 1 ]; then
  BUILD_DIR="$WINDOWS_BUILD_DIR" bash scripts/windows.sh >&2
  # The probe that asks Windows for a process's working set.
  SONDA="$WINDOWS_BUILD_DIR/bench/pamet_windows.exe"
  mkdir -p "$(dirname "$SONDA")"
  x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -municode -o "$SONDA" bench/Pamet_Windows.c
  # The bare Win32 program the Windows watchdog's memory is compared with.
  x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -municode -mwindows \
    -o "$(dirname "$SONDA")/holy_win32.exe" bench/Holy_Win32.c
fi

UKLID=()
uklid() { local p; for p in "${UKLID[@]}"; do eval "$p"; done; }
trap uklid EXIT
if ! bash scripts/mariadb.sh status >/dev/null 2>&1; then
  bash scripts/mariadb.sh start >&2
  UKLID+=("bash scripts/mariadb.sh stop")
fi
mkdir -p "$VYSLEDKY"

# Repetitions in random order, so both sides of a ratio see the same load of the machine.
OPAKOVANI=(--benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
           --benchmark_min_time=0.5 --benchmark_report_aggregates_only=true)
echo "== statement of the activity check" >&2
# The local socket's case connects through the throwaway server's socket.
MYSQL_UNIX_PORT="$(bash scripts/mariadb.sh socket)" \
"$BUILD_DIR/bench/bench_dotaz" "${OPAKOVANI[@]}" --benchmark_out_format=json \
  --benchmark_out="$VYSLEDKY/dotaz.json" >&2
echo "== log lines" >&2
"$BUILD_DIR/bench/bench_log" "${OPAKOVANI[@]}" --benchmark_out_format=json \
  --benchmark_out="$VYSLEDKY/log.json" >&2
echo "== running watchdogs (about 3 minutes)" >&2
# The watchdogs' own status lines (offscreen, they mirror them to standard error) are kept apart.
"$BUILD_DIR/bench/bench_hlidac" >"$VYSLEDKY/hlidac.txt" 2>"$VYSLEDKY/hlidac.err"

: >"$VYSLEDKY/hlidac_wine.txt"
if [ "$BENCH_WINDOWS" = 1 ]; then
  echo "== the Windows watchdog under Wine (about 2 minutes)" >&2
  export WINEPREFIX="$(pwd)/$WINDOWS_BUILD_DIR/bench/wine" WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml="
  WINEPREFIX="$WINEPREFIX" wineserver -k >/dev/null 2>&1 || true   # one left from an earlier run
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  UKLID+=("WINEPREFIX='$WINEPREFIX' wineserver -k >/dev/null 2>&1 || true")
  # The prefix is made in the session the watchdog then runs in, so Wine's display side
  # keeps the display it found; the watchdog starts once the making has ended (the services
  # of a new prefix work on for a minute or so, which is not the watchdog's cost).
  xvfb-run -a -s "-screen 0 1280x1024x24" \
    bash -c 'wineboot -i >/dev/null 2>&1; wineserver -w; exec "$@"' _ \
    "$BUILD_DIR/bench/bench_hlidac" --wine "$WINDOWS_BUILD_DIR/Trivasto" "$SONDA" \
    >"$VYSLEDKY/hlidac_wine.txt" 2>"$VYSLEDKY/hlidac_wine.err"
  if [ -n "$BENCH_WINDOWS_PRED" ]; then
    echo "== the earlier Windows watchdog of $BENCH_WINDOWS_PRED under Wine (about 2 minutes)" >&2
    xvfb-run -a -s "-screen 0 1280x1024x24" \
      "$BUILD_DIR/bench/bench_hlidac" --wine "$BENCH_WINDOWS_PRED" "$SONDA" hlidacw_pred \
      >>"$VYSLEDKY/hlidac_wine.txt" 2>>"$VYSLEDKY/hlidac_wine.err"
  fi
fi

/usr/bin/python3 - "$VYSLEDKY" <<'PY'
import json, sys, os
d = sys.argv[1]

def medians(name):
    out = {}
    for b in json.load(open(os.path.join(d, name)))["benchmarks"]:
        if b.get("aggregate_name") == "median":
            out[b["run_name"]] = b
    return out

q = medians("dotaz.json")
l = medians("log.json")
h = {}
for name in ("hlidac.txt", "hlidac_wine.txt"):
    h.update(line.split() for line in open(os.path.join(d, name)) if line.strip())
# The resident set of each process by mapped file ("p/mapa/FILE KiB") and the modules
# Windows lists for it ("p/modul/NAME 1").
def mapa(p):
    k = f"{p}/mapa/"
    return {n[len(k):]: int(float(v)) for n, v in h.items() if n.startswith(k)}
def moduly(p):
    k = f"{p}/modul/"
    return sorted(n[len(k):] for n in h if n.startswith(k))
us = lambda b: b["real_time"] / 1000.0 if b["time_unit"] == "ns" else b["real_time"]
s_sql, s_lib, s_big = (us(q["kontrola/SQL_Dotaz/1000"]), us(q["kontrola/knihovna/1000"]),
                       us(q["kontrola/SQL_Dotaz/1000000"]))
r_log, r_c = l["log/Log_Zapsat"]["items_per_second"], l["log/C"]["items_per_second"]
rows = [
    ("check statement via SQL_Dotaz, 1 000 rows", f"{s_sql:.1f} µs", ""),
    ("same statement via client library, 1 000 rows", f"{s_lib:.1f} µs", ""),
    ("SQL_Dotaz / client library", f"{s_sql / s_lib:.2f}", "within 1.10"),
    ("check statement via SQL_Dotaz, 1 000 000 rows", f"{s_big:.1f} µs", ""),
    ("1 000 000 rows / 1 000 rows", f"{s_big / s_sql:.2f}", "below 2"),
    ("check statement without the server's state, 1 000 rows",
     f"{us(q['kontrola/bez_stavu_serveru/1000']):.1f} µs", ""),
] + [
    (f"check with its own connection ({nazev}), 1 000 rows", f"{us(q[k]):.1f} µs", "")
    for k, nazev in (("kontrola_se_spojenim/tcp/1000", "TCP"), ("kontrola_se_spojenim/soket/1000", "socket"),
                     ("kontrola_se_spojenim/tcp/1000/bez_stavu_serveru", "TCP, without the server's state"))
    if k in q
] + [
    (f"server CPU per check with its own connection ({nazev})", f"{q[k]['cpu_serveru_us']:.0f} µs", "")
    for k, nazev in (("kontrola_se_spojenim/tcp/1000", "TCP"),
                     ("kontrola_se_spojenim/tcp/1000/bez_stavu_serveru", "TCP, without the server's state"))
    if "cpu_serveru_us" in q.get(k, {})
] + [
    ("log lines/s, Log_Zapsat", f"{r_log:,.0f}", ""),
    ("log lines/s, plain C open-append-close", f"{r_c:,.0f}", ""),
    ("Log_Zapsat / plain C (rate)", f"{r_log / r_c:.2f}", ""),
    ("1 watchdog: resident memory (RSS / PSS)",
     f"{float(h['hlidac1/rss_mib']):.1f} / {float(h['hlidac1/pss_mib']):.1f} MiB", ""),
    ("1 watchdog: CPU time for a minute of checks", f"{float(h['hlidac1/cpu_minuta_s']):.2f} s", ""),
    ("1 watchdog: CPU time of start-up and first check", f"{float(h['hlidac1/cpu_start_s']):.2f} s", ""),
    ("1 watchdog, remote job: RSS / PSS",
     f"{float(h['hlidac1v/rss_mib']):.1f} / {float(h['hlidac1v/pss_mib']):.1f} MiB", ""),
    ("1 watchdog, remote job: CPU time for a minute", f"{float(h['hlidac1v/cpu_minuta_s']):.2f} s", ""),
    ("bare Qt program beside it: RSS / PSS",
     f"{float(h['holy_qt/rss_mib']):.1f} / {float(h['holy_qt/pss_mib']):.1f} MiB", ""),
    ("remote-job watchdog RSS / bare Qt RSS",
     f"{float(h['hlidac1v/rss_mib']) / float(h['holy_qt/rss_mib']):.2f}", "at most 1.15"),
    ("remote-job watchdog / bare Qt: mapped files",
     f"{len(mapa('hlidac1v'))} / {len(mapa('holy_qt'))}", ""),
    ("1 watchdog: start to its lookup line", f"{float(h['hlidac1/start_s']):.2f} s", ""),
    ("50 watchdogs running", f"{int(float(h['hlidac50/bezi']))}", ""),
    ("50 watchdogs: total RSS / total PSS",
     f"{float(h['hlidac50/rss_mib']):.0f} / {float(h['hlidac50/pss_mib']):.0f} MiB", ""),
    ("50 watchdogs: database connections held", f"{int(float(h['hlidac50/spojeni']))}", ""),
]
def windows(p, nazev):
    """The rows of one Windows program folder measured under Wine (figures named p/...)."""
    f = lambda k: float(h[f"{p}/{k}"])
    return [
        (f"{nazev}: working set", f"{f('working_set_mib'):.1f} MiB", ""),
        (f"{nazev}: RSS / PSS", f"{f('rss_mib'):.1f} / {f('pss_mib'):.1f} MiB", ""),
        (f"{nazev}: CPU time for a minute", f"{f('cpu_minuta_s'):.2f} s", ""),
        (f"{nazev}: Wine's processes in that minute", f"{f('cpu_ostatni_minuta_s'):.2f} s", ""),
        (f"{nazev}: CPU time of start-up and first check", f"{f('cpu_start_s'):.2f} s", ""),
        (f"{nazev}: start to its lookup line", f"{f('start_s'):.2f} s", ""),
        (f"{nazev}: modules / of them the update's",
         f"{int(f('moduly'))} / {int(f('moduly_aktualizace'))}", ""),
    ] + ([
        (f"{nazev}: bare Win32 program beside it, RSS / PSS",
         f"{f('holy_win32/rss_mib'):.1f} / {f('holy_win32/pss_mib'):.1f} MiB", ""),
        (f"{nazev}: watchdog RSS / bare Win32 RSS",
         f"{f('rss_mib') / f('holy_win32/rss_mib'):.2f}", "at most 1.15"),
        (f"{nazev}: modules of the bare Win32 program", f"{int(f('holy_win32/moduly'))}", ""),
    ] if f"{p}/holy_win32/rss_mib" in h else [])
if "hlidacw/cpu_minuta_s" in h:
    rows += windows("hlidacw", "Windows, Wine, remote job")
if "hlidacw_pred/cpu_minuta_s" in h:
    rows += windows("hlidacw_pred", "earlier Windows program")
w = max(len(r[0]) for r in rows)
print(f"| {'figure':<{w}} | {'measured':>18} | {'target':<11} |")
print(f"|{'-' * (w + 2)}|{'-' * 20}|{'-' * 13}|")
for a, b, c in rows:
    print(f"| {a:<{w}} | {b:>18} | {c:<11} |")

# What each measured process holds beyond its bare program: the resident KiB per mapped
# file, side by side, the largest differences first (all of them in rozpis.txt), and the
# modules Windows lists for the Windows watchdog and the bare Win32 program.
def rozpis(p, holy, nazev, soubor):
    a, b = mapa(p), mapa(holy)
    if not a or not b:
        return
    radky = sorted(set(a) | set(b), key=lambda n: (-(a.get(n, 0) - b.get(n, 0)), n))
    with open(os.path.join(d, soubor), "w") as f:
        for n in radky:
            print(f"{n} {a.get(n, 0)} {b.get(n, 0)}", file=f)
    print(f"\n{nazev}: resident KiB by mapped file (differences of 64 KiB or more)\n")
    print(f"| {'mapped file':<34} | {'watchdog':>8} | {'bare':>8} | {'difference':>10} |")
    print(f"|{'-' * 36}|{'-' * 10}|{'-' * 10}|{'-' * 12}|")
    for n in radky:
        r = a.get(n, 0) - b.get(n, 0)
        if abs(r) >= 64:
            print(f"| {n:<34} | {a.get(n, 0):>8} | {b.get(n, 0):>8} | {r:>10} |")
    print(f"| {'all':<34} | {sum(a.values()):>8} | {sum(b.values()):>8} | "
          f"{sum(a.values()) - sum(b.values()):>10} |")
rozpis("hlidac1v", "holy_qt", "Linux, remote-job watchdog against the bare Qt program", "rozpis_linux.txt")
for p, nazev in (("hlidacw", "Windows under Wine"), ("hlidacw_pred", "earlier Windows program")):
    rozpis(p, f"{p}/holy_win32", f"{nazev}, remote-job watchdog against the bare Win32 program",
           f"rozpis_{p}.txt")
    m, mh = moduly(p), moduly(f"{p}/holy_win32")
    if m and mh:
        hm = {x.upper() for x in mh}
        print(f"\n{nazev}: modules of the watchdog ({len(m)}); those the bare Win32 program "
              f"also holds ({len(mh)}) are not marked, the others are marked +\n")
        print(", ".join(x if x.upper() in hm else f"+{x}" for x in m))
PY
