#!/usr/bin/env bash
# Builds and runs all benchmarks against the throwaway database server and prints one
# table. Figures only: nothing here fails on a number.
#
#   bash scripts/bench.sh              build into build/ and run everything (about 3 minutes)
#   BUILD_DIR=build-x bash scripts/bench.sh
#
# The database server of scripts/mariadb.sh is started when it is not running, and then
# stopped again at the end; one that was running is left running.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${BUILD_DIR:-build}"
VYSLEDKY="$BUILD_DIR/bench/vysledky"

bash scripts/install_deps.sh >&2
cmake -S . -B "$BUILD_DIR" >&2
cmake --build "$BUILD_DIR" --target bench_dotaz bench_log bench_hlidac -j"$(nproc)" >&2

if ! bash scripts/mariadb.sh status >/dev/null 2>&1; then
  bash scripts/mariadb.sh start >&2
  trap 'bash scripts/mariadb.sh stop' EXIT
fi
mkdir -p "$VYSLEDKY"

# Repetitions in random order, so both sides of a ratio see the same load of the machine.
OPAKOVANI=(--benchmark_repetitions=7 --benchmark_enable_random_interleaving=true
           --benchmark_min_time=0.5 --benchmark_report_aggregates_only=true)
echo "== statement of the activity check" >&2
"$BUILD_DIR/bench/bench_dotaz" "${OPAKOVANI[@]}" --benchmark_out_format=json \
  --benchmark_out="$VYSLEDKY/dotaz.json" >&2
echo "== log lines" >&2
"$BUILD_DIR/bench/bench_log" "${OPAKOVANI[@]}" --benchmark_out_format=json \
  --benchmark_out="$VYSLEDKY/log.json" >&2
echo "== running watchdogs (about 100 s)" >&2
# The watchdogs' own status lines (offscreen, they mirror them to standard error) are kept apart.
"$BUILD_DIR/bench/bench_hlidac" >"$VYSLEDKY/hlidac.txt" 2>"$VYSLEDKY/hlidac.err"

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
h = dict(line.split() for line in open(os.path.join(d, "hlidac.txt")) if line.strip())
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
    ("log lines/s, Log_Zapsat", f"{r_log:,.0f}", ""),
    ("log lines/s, plain C open-append-close", f"{r_c:,.0f}", ""),
    ("Log_Zapsat / plain C (rate)", f"{r_log / r_c:.2f}", ""),
    ("1 watchdog: resident memory (RSS / PSS)",
     f"{float(h['hlidac1/rss_mib']):.1f} / {float(h['hlidac1/pss_mib']):.1f} MiB", ""),
    ("1 watchdog: CPU time for a minute of checks", f"{float(h['hlidac1/cpu_minuta_s']):.2f} s", ""),
    ("1 watchdog: CPU time of start-up and first check", f"{float(h['hlidac1/cpu_start_s']):.2f} s", ""),
    ("50 watchdogs running", f"{int(float(h['hlidac50/bezi']))}", ""),
    ("50 watchdogs: total RSS / total PSS",
     f"{float(h['hlidac50/rss_mib']):.0f} / {float(h['hlidac50/pss_mib']):.0f} MiB", ""),
    ("50 watchdogs: database connections held", f"{int(float(h['hlidac50/spojeni']))}", ""),
]
w = max(len(r[0]) for r in rows)
print(f"| {'figure':<{w}} | {'measured':>18} | {'target':<11} |")
print(f"|{'-' * (w + 2)}|{'-' * 20}|{'-' * 13}|")
for a, b, c in rows:
    print(f"| {a:<{w}} | {b:>18} | {c:<11} |")
PY
