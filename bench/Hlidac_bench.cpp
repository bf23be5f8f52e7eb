// Running watchdogs as real processes on the offscreen platform, all from one program
// folder against the throwaway server: one watchdog over a minute of checks (resident
// memory, CPU time), then 50 watchdogs of 50 jobs side by side (total memory, database
// connections). Each job has a run record that stays active, so every watchdog keeps
// checking every 10 seconds until it is ended here.
//
// Prints one "name value" line per figure for scripts/bench.sh.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Dotazy.h"
#include "bench/Bench_Databaze.h"
#include "common/Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kPocet = 50;
constexpr int kMinuta = 60;

struct TProces {
  int64_t Pid = 0;
  std::string Zaloha;  // job name as given on the command line
};

// A field of /proc/PID/status in KiB ("VmRSS", "VmHWM"), or of smaps_rollup ("Pss").
int64_t Pamet_KiB(int64_t Pid, const std::string& Soubor, const std::string& Pole) {
  std::ifstream f("/proc/" + std::to_string(Pid) + "/" + Soubor);
  std::string Radek;
  while (std::getline(f, Radek))
    if (Radek.rfind(Pole + ":", 0) == 0) return std::atoll(Radek.c_str() + Pole.size() + 1);
  return -1;
}

// User plus system CPU time of the process, in seconds.
double Cas_CPU(int64_t Pid) {
  std::ifstream f("/proc/" + std::to_string(Pid) + "/stat");
  std::string Text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t Za_Jmenem = Text.rfind(')');
  if (Za_Jmenem == std::string::npos) return -1;
  std::istringstream Pole(Text.substr(Za_Jmenem + 2));
  std::string Hodnota;
  long long utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  for (int Cislo = 3; Cislo <= 15 && Pole >> Hodnota; ++Cislo) {
    if (Cislo == 14) utime = std::atoll(Hodnota.c_str());
    if (Cislo == 15) stime = std::atoll(Hodnota.c_str());
  }
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

bool Bezi(int64_t Pid) { return fs::exists("/proc/" + std::to_string(Pid)); }

void Ukoncit(const std::vector<TProces>& Procesy) {
  for (const TProces& P : Procesy) kill(static_cast<pid_t>(P.Pid), SIGTERM);
  for (const TProces& P : Procesy)
    for (int i = 0; i < 100 && Bezi(P.Pid); ++i) std::this_thread::sleep_for(50ms);
}

void Vypsat(const char* Jmeno, double Hodnota) { std::printf("%s %.3f\n", Jmeno, Hodnota); }

}  // namespace

int main() {
  bench::Pripravit_Knihovnu();
  const std::string Databaze = "trivasto_bench_" + std::to_string(getpid()) + "_hlidac";
  bench::Vytvorit(Databaze);
  const std::string Pc = Velka_Pismena(Jmeno_Pocitace());
  {
    TSQL Relace;
    bench::Otevrit(Relace, Databaze);
    bench::Provest(Relace, "insert into trivasto (pc, data_name, data_host, zdroj) select " +
                               SQL_Retezec(Pc) + ", concat('BENCH', lpad(seq, 2, '0')), " +
                               SQL_Retezec(Pc) + ", '/data' from seq_1_to_" +
                               std::to_string(kPocet));
    bench::Provest(Relace, "insert into trivasto_log (pc, data_name, spusteno, posledni_aktivita) "
                           "select pc, data_name, now(), now() from trivasto");
    SQL_Zavrit(Relace);
  }

  // One program folder for all jobs, as on a server that runs many backups.
  test::Docasny_Adresar Adresar;
  fs::copy_file(fs::path(TRIVASTO_BIN) / "Trivasto_hlidac.exe", Adresar / "Trivasto_hlidac.exe");
  test::Zapsat(Adresar / "Trivasto.ini",
               "[" + Pc + CZ(" - Databáze") + "]\r\nHost=127.0.0.1\r\nUser=trivasto\r\nDatabase=" +
                   Databaze + "\r\n[" + Pc + " - TRIVASTO_HLIDAC.EXE]\r\n" +
                   CZ("Doba nečinnosti") + "=1440\r\n");
  test::Zapsat_Heslo(Adresar / "Trivasto.dat", "trivasto");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string Program = (Adresar / "Trivasto_hlidac.exe").string();
  const fs::path Logy = Adresar / "Log" / Cp1250_Na_Utf8(Pc) / "TRIVASTO_HLIDAC.EXE";

  auto Spustit = [&](int Cislo) {
    char Jmeno[16];
    std::snprintf(Jmeno, sizeof Jmeno, "BENCH%02d", Cislo);
    TProces P{0, Jmeno};
    if (!Spustit_Program(Utf8_Na_Cp1250(Program), P.Zaloha, true, P.Pid))
      bench::Konec("watchdog not started");
    return P;
  };
  // The lookup's line stands in the log once the watchdog is watching.
  auto Pockat_Na_Start = [&](const TProces& P) {
    for (int i = 0; i < 600 && !fs::exists(Logy / (P.Zaloha + "_OK.log")); ++i)
      std::this_thread::sleep_for(100ms);
    if (!fs::exists(Logy / (P.Zaloha + "_OK.log"))) bench::Konec(P.Zaloha + " did not start");
  };

  // One watchdog over a minute of checks, counted from the end of its first check
  // (the lookup and the first check pause 5 seconds in all).
  {
    const TProces P = Spustit(1);
    Pockat_Na_Start(P);
    std::this_thread::sleep_for(6s);
    const double Cpu_Start = Cas_CPU(P.Pid);
    std::this_thread::sleep_for(std::chrono::seconds(kMinuta));
    if (!Bezi(P.Pid)) bench::Konec("the watchdog ended during the minute");
    const double Cpu_Minuta = Cas_CPU(P.Pid) - Cpu_Start;
    Vypsat("hlidac1/rss_mib", Pamet_KiB(P.Pid, "status", "VmRSS") / 1024.0);
    Vypsat("hlidac1/hwm_mib", Pamet_KiB(P.Pid, "status", "VmHWM") / 1024.0);
    Vypsat("hlidac1/pss_mib", Pamet_KiB(P.Pid, "smaps_rollup", "Pss") / 1024.0);
    Vypsat("hlidac1/cpu_start_s", Cpu_Start);
    Vypsat("hlidac1/cpu_minuta_s", Cpu_Minuta);
    Ukoncit({P});
  }

  // Fifty side by side.
  std::vector<TProces> Procesy;
  for (int i = 1; i <= kPocet; ++i) Procesy.push_back(Spustit(i));
  for (const TProces& P : Procesy) Pockat_Na_Start(P);
  std::this_thread::sleep_for(15s);
  int64_t Rss = 0, Pss = 0, Zije = 0;
  for (const TProces& P : Procesy) {
    if (!Bezi(P.Pid)) continue;
    ++Zije;
    Rss += Pamet_KiB(P.Pid, "status", "VmRSS");
    Pss += Pamet_KiB(P.Pid, "smaps_rollup", "Pss");
  }
  std::string Spojeni;
  {
    TSQL Relace;
    bench::Otevrit(Relace, "trivasto");
    bench::Provest(Relace, "select count(*) from information_schema.processlist where db = " +
                               SQL_Retezec(Databaze));
    SQL_Hodnota(Relace, 0, 0, Spojeni);
    SQL_Zavrit(Relace);
  }
  Vypsat("hlidac50/bezi", static_cast<double>(Zije));
  Vypsat("hlidac50/rss_mib", Rss / 1024.0);
  Vypsat("hlidac50/pss_mib", Pss / 1024.0);
  Vypsat("hlidac50/spojeni", std::atof(Spojeni.c_str()));
  Ukoncit(Procesy);
  bench::Zrusit(Databaze);
  return 0;
}
