// Running watchdogs as real processes against the throwaway server, all of one program
// folder per run. Each job has a run record that stays active, so every watchdog keeps
// checking every 10 seconds until it is ended here.
//
//   bench_hlidac                      the Linux program on the offscreen platform: one
//                                     watchdog of a local job and one of a remote job over a
//                                     minute of checks (resident memory, CPU time; the remote
//                                     one beside the bare Qt program bench_holy_qt), then 50
//                                     watchdogs of 50 jobs side by side (total memory,
//                                     database connections)
//   bench_hlidac --wine DIR PROBE [NAME]
//                                     the Windows program of the folder DIR under Wine (the
//                                     prefix of $WINEPREFIX, a display in $DISPLAY): one
//                                     watchdog of a remote job over a minute of checks; its
//                                     working set as Windows reports it comes from PROBE
//                                     (bench/Pamet_Windows.c built with MinGW), which also
//                                     lists its modules; NAME (default hlidacw) names the
//                                     figures, so two folders can be measured in one run.
//                                     Beside it runs the bare Win32 program holy_win32.exe
//                                     of PROBE's folder (bench/Holy_Win32.c)
//
// Prints one "name value" line per figure for scripts/bench.sh, and for the watchdog of
// the remote job and its bare program the resident set by mapped file (NAME/mapa/FILE
// KiB) and, under Wine, the modules Windows lists (NAME/modul/MODULE 1).

#include <dirent.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Dotazy.h"
#include "bench/Bench_Databaze.h"
#include "bench/Bench_Procesy.h"
#include "common/Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kPocet = 50;
constexpr int kMinuta = 60;
// The remote job: a job of another computer whose source is a share of this one.
const std::string kVzdalena = "BENCHV";
const std::string kJinyPc = "JINYPC";

struct TProces {
  int64_t Pid = 0;
  std::string Zaloha;  // job name as given on the command line
};

using bench::Cas_CPU;
using bench::Pamet_KiB;

bool Bezi(int64_t Pid) { return fs::exists("/proc/" + std::to_string(Pid)); }

void Ukoncit(const std::vector<TProces>& Procesy) {
  for (const TProces& P : Procesy) kill(static_cast<pid_t>(P.Pid), SIGTERM);
  for (const TProces& P : Procesy)
    for (int i = 0; i < 100 && Bezi(P.Pid); ++i) std::this_thread::sleep_for(50ms);
}

void Vypsat(const char* Jmeno, double Hodnota) { std::printf("%s %.3f\n", Jmeno, Hodnota); }

// The resident set of the process by what is mapped (/proc/PID/smaps): one line
// "Predpona/mapa/FILE KiB" per mapped file (its name without the folder; the libraries
// and, under Wine, the DLLs) and per kind of anonymous memory ([heap], [stack], [anon]).
void Vypsat_Mapu(int64_t Pid, const std::string& Predpona) {
  std::ifstream f("/proc/" + std::to_string(Pid) + "/smaps");
  std::map<std::string, int64_t> Kib;
  std::string Radek, Jmeno;
  while (std::getline(f, Radek)) {
    if (Radek.rfind("Rss:", 0) == 0) {
      Kib[Jmeno] += std::atoll(Radek.c_str() + 4);
      continue;
    }
    // A mapping's header: "start-end perms offset dev inode [path]".
    std::istringstream Pole(Radek);
    std::string Rozsah, Prava, Posun, Zarizeni, Uzel, Cesta;
    if (!(Pole >> Rozsah >> Prava >> Posun >> Zarizeni >> Uzel) || Rozsah.find('-') == std::string::npos ||
        Rozsah.back() == ':')
      continue;
    std::getline(Pole >> std::ws, Cesta);
    if (Cesta.empty()) Jmeno = "[anon]";
    else if (Cesta[0] == '[') Jmeno = Cesta.substr(0, Cesta.find(']') + 1);
    else Jmeno = fs::path(Cesta).filename().string();
    for (char& c : Jmeno)
      if (c == ' ') c = '_';
  }
  for (const auto& [Soubor, Hodnota] : Kib)
    if (Hodnota > 0)
      std::printf("%s/mapa/%s %lld\n", Predpona.c_str(), Soubor.c_str(), static_cast<long long>(Hodnota));
}

// User plus system CPU time of Wine's processes of the prefix Prefix (its wineserver,
// services and desktop: programs of Wine's whose environment names the prefix) but the
// process Krome, in seconds, summed by process name.
std::map<std::string, double> Cas_CPU_Wine(const std::string& Prefix, int64_t Krome) {
  const std::string Hledane = "WINEPREFIX=" + Prefix;
  std::map<std::string, double> Casy;
  DIR* Procesy = opendir("/proc");
  if (Procesy == nullptr) return Casy;
  while (const dirent* Polozka = readdir(Procesy)) {
    const int64_t Pid = std::atoll(Polozka->d_name);
    if (Pid <= 0 || Pid == Krome) continue;
    const std::string Adresar = "/proc/" + std::to_string(Pid);
    std::error_code Chyba;
    const fs::path Program = fs::read_symlink(Adresar + "/exe", Chyba);
    if (Chyba || Program.filename().string().rfind("wine", 0) != 0) continue;
    std::ifstream f(Adresar + "/environ");
    std::string Promenna;
    while (std::getline(f, Promenna, '\0')) {
      if (Promenna != Hledane) continue;
      std::string Jmeno;
      std::getline(std::ifstream(Adresar + "/comm"), Jmeno);
      for (char& c : Jmeno)
        if (c == ' ') c = '_';
      Casy[Jmeno] += Cas_CPU(Pid);
      break;
    }
  }
  closedir(Procesy);
  return Casy;
}

// Standard output of a command; empty when it fails.
std::string Vystup_Prikazu(const std::string& Prikaz) {
  std::string Text;
  if (FILE* p = popen(Prikaz.c_str(), "r")) {
    char Blok[512];
    size_t n;
    while ((n = std::fread(Blok, 1, sizeof Blok, p)) > 0) Text.append(Blok, n);
    if (pclose(p) != 0) Text.clear();
  }
  return Text;
}

// Text as one word of the shell.
std::string V_Uvozovkach(const std::string& Text) {
  std::string Slovo = "'";
  for (char c : Text) Slovo += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return Slovo + "'";
}

// The control database of one run: kPocet local jobs BENCH01... of the computer Pc and the
// remote job kVzdalena of kJinyPc on a share of Pc, each with a run that stays active.
void Naplnit_Databazi(const std::string& Databaze, const std::string& Pc) {
  TSQL Relace;
  bench::Otevrit(Relace, Databaze);
  bench::Provest(Relace, "insert into trivasto (pc, data_name, data_host, zdroj) select " +
                             SQL_Retezec(Pc) + ", concat('BENCH', lpad(seq, 2, '0')), " +
                             SQL_Retezec(Pc) + ", '/data' from seq_1_to_" +
                             std::to_string(kPocet));
  bench::Provest(Relace, "insert into trivasto (pc, data_name, data_host, zdroj) values (" +
                             SQL_Retezec(kJinyPc) + ", " + SQL_Retezec(kVzdalena) + ", " +
                             SQL_Retezec(kJinyPc) + ", " +
                             SQL_Retezec("\\\\" + Pc + "\\data") + ")");
  bench::Provest(Relace, "insert into trivasto_log (pc, data_name, spusteno, posledni_aktivita) "
                         "select pc, data_name, now(), now() from trivasto");
  SQL_Zavrit(Relace);
}

// Trivasto.ini and Trivasto.dat of a program folder for the computer Pc (cp1250).
void Nastavit_Slozku(const fs::path& Adresar, const std::string& Pc,
                     const std::string& Databaze) {
  test::Zapsat(Adresar / "Trivasto.ini",
               "[" + Pc + CZ(" - Databáze") + "]\r\nHost=127.0.0.1\r\nUser=trivasto\r\nDatabase=" +
                   Databaze + "\r\n[" + Pc + " - TRIVASTO_HLIDAC.EXE]\r\n" +
                   CZ("Doba nečinnosti") + "=1440\r\n");
  test::Zapsat_Heslo(Adresar / "Trivasto.dat", "trivasto");
}

// The lookup's line stands in the log once the watchdog is watching. Gives the seconds
// since Od.
double Pockat_Na_Start(const fs::path& Log_OK, const std::string& Zaloha,
                       std::chrono::steady_clock::time_point Od = std::chrono::steady_clock::now()) {
  for (int i = 0; i < 9000 && !fs::exists(Log_OK); ++i) std::this_thread::sleep_for(10ms);
  if (!fs::exists(Log_OK)) bench::Konec(Zaloha + " did not start");
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - Od).count();
}

// One watchdog Pid over a minute of checks, counted from the end of its first check (the
// lookup and the first check pause 5 seconds in all); first the seconds from Start to its
// lookup's line. Ostatni gives the CPU time of the
// processes that work for it (Wine's) by name, or nothing. Memory is read at the end of the
// minute, also by Pamet, which prints its own lines.
void Minuta_Kontrol(const std::string& Predpona, int64_t Pid, const fs::path& Log_OK,
                    const std::string& Zaloha,
                    const std::function<std::map<std::string, double>()>& Ostatni,
                    const std::function<void()>& Pamet,
                    std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now()) {
  Vypsat((Predpona + "/start_s").c_str(), Pockat_Na_Start(Log_OK, Zaloha, Start));
  std::this_thread::sleep_for(6s);
  const double Cpu_Start = Cas_CPU(Pid);
  const std::map<std::string, double> Ostatni_Start =
      Ostatni ? Ostatni() : std::map<std::string, double>{};
  std::this_thread::sleep_for(std::chrono::seconds(kMinuta));
  if (!Bezi(Pid)) bench::Konec(Zaloha + ": the watchdog ended during the minute");
  const double Cpu_Minuta = Cas_CPU(Pid) - Cpu_Start;
  const std::string p = Predpona;
  Vypsat((p + "/rss_mib").c_str(), Pamet_KiB(Pid, "status", "VmRSS") / 1024.0);
  Vypsat((p + "/hwm_mib").c_str(), Pamet_KiB(Pid, "status", "VmHWM") / 1024.0);
  Vypsat((p + "/pss_mib").c_str(), Pamet_KiB(Pid, "smaps_rollup", "Pss") / 1024.0);
  Vypsat((p + "/cpu_start_s").c_str(), Cpu_Start);
  Vypsat((p + "/cpu_minuta_s").c_str(), Cpu_Minuta);
  if (Ostatni) {
    double Soucet = 0;
    for (const auto& [Jmeno, Cas] : Ostatni()) {
      const auto Pred = Ostatni_Start.find(Jmeno);
      const double Rozdil = Cas - (Pred == Ostatni_Start.end() ? 0 : Pred->second);
      Vypsat((p + "/cpu_minuta_s/" + Jmeno).c_str(), Rozdil);
      Soucet += Rozdil;
    }
    Vypsat((p + "/cpu_ostatni_minuta_s").c_str(), Soucet);
  }
  if (Pamet) Pamet();
}

// The Windows program of the folder Slozka under Wine, watching the remote job.
int Windows(const fs::path& Slozka, const std::string& Sonda, const std::string& Predpona) {
  const char* Prefix = std::getenv("WINEPREFIX");
  if (Prefix == nullptr || *Prefix == '\0') bench::Konec("--wine needs WINEPREFIX");
  const std::string Wine = "WINEDEBUG=-all wine ";
  // The computer's name as the Windows program sees it (Wine's, from the host name).
  std::string Jmeno = Vystup_Prikazu(Wine + V_Uvozovkach(Sonda));
  while (!Jmeno.empty() && (Jmeno.back() == '\n' || Jmeno.back() == '\r')) Jmeno.pop_back();
  if (Jmeno.empty()) bench::Konec("the probe " + Sonda + " gave no computer name");
  const std::string Pc = Velka_Pismena(Utf8_Na_Cp1250(Jmeno));

  const std::string Databaze = "trivasto_bench_" + std::to_string(getpid()) + "_wine";
  bench::Vytvorit(Databaze);
  Naplnit_Databazi(Databaze, Pc);
  test::Docasny_Adresar Adresar;
  fs::copy(Slozka, Adresar.Cesta(), fs::copy_options::recursive);
  Nastavit_Slozku(Adresar.Cesta(), Pc, Databaze);
  const fs::path Log_OK = Adresar / "Log" / Cp1250_Na_Utf8(Pc) / "TRIVASTO_HLIDAC.EXE" /
                          (kVzdalena + "_OK.log");

  int64_t Pid = 0, Holy = 0;
  const std::string Program = (Adresar / "Trivasto_hlidac.exe").string();
  // The bare Win32 program (bench/Holy_Win32.c) beside the probe, started with the watchdog
  // in the same prefix and measured at the same moment.
  const std::string Holy_Program = (fs::path(Sonda).parent_path() / "holy_win32.exe").string();
  const auto Start = std::chrono::steady_clock::now();
  if (!Spustit_Program("/usr/bin/wine", Utf8_Na_Cp1250("\"" + Program + "\" " + kVzdalena), true,
                       Pid))
    bench::Konec("wine did not start");
  if (!Spustit_Program("/usr/bin/wine", Utf8_Na_Cp1250("\"" + Holy_Program + "\""), true, Holy))
    bench::Konec("wine did not start " + Holy_Program);
  Minuta_Kontrol(
      Predpona, Pid, Log_OK, kVzdalena, [&] { return Cas_CPU_Wine(Prefix, Pid); },
      [&] {
        if (!Bezi(Holy)) bench::Konec("holy_win32.exe ended");
        const std::string Holy_Predpona = Predpona + "/holy_win32";
        Vypsat((Holy_Predpona + "/rss_mib").c_str(), Pamet_KiB(Holy, "status", "VmRSS") / 1024.0);
        Vypsat((Holy_Predpona + "/pss_mib").c_str(), Pamet_KiB(Holy, "smaps_rollup", "Pss") / 1024.0);
        Vypsat_Mapu(Pid, Predpona);
        Vypsat_Mapu(Holy, Holy_Predpona);
        // "pid working_set peak_working_set" of the one process of that file in the prefix.
        auto Pamet_Windows = [&](const std::string& Soubor, const std::string& P) {
          std::istringstream Radek(Vystup_Prikazu(Wine + V_Uvozovkach(Sonda) + " " + Soubor));
          long long Id = 0, Pracovni = -1, Spicka = -1;
          if (!(Radek >> Id >> Pracovni >> Spicka)) bench::Konec("the probe found no " + Soubor);
          Vypsat((P + "/working_set_mib").c_str(), Pracovni / 1048576.0);
          Vypsat((P + "/peak_working_set_mib").c_str(), Spicka / 1048576.0);
          // The modules loaded in it, as Windows lists them.
          const std::string Moduly =
              Velka_Pismena(Vystup_Prikazu(Wine + V_Uvozovkach(Sonda) + " --moduly " + std::to_string(Id)));
          std::istringstream Seznam(Moduly);
          std::string Modul;
          int Pocet = 0;
          while (std::getline(Seznam, Modul)) {
            while (!Modul.empty() && (Modul.back() == '\r' || Modul.back() == ' ')) Modul.pop_back();
            if (Modul.empty()) continue;
            std::printf("%s/modul/%s 1\n", P.c_str(), Modul.c_str());
            ++Pocet;
          }
          Vypsat((P + "/moduly").c_str(), Pocet);
          return Moduly;
        };
        // The update's DLLs among the watchdog's modules?
        const std::string Moduly = Pamet_Windows("Trivasto_hlidac.exe", Predpona);
        Vypsat((Predpona + "/moduly_aktualizace").c_str(),
               (Moduly.find("LIBCURL") != std::string::npos) + (Moduly.find("LIBSODIUM") != std::string::npos));
        Pamet_Windows("holy_win32.exe", Holy_Predpona);
      },
      Start);
  Ukoncit({{Pid, kVzdalena}, {Holy, "holy_win32.exe"}});
  bench::Zrusit(Databaze);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bench::Pripravit_Knihovnu();
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "--wine") == 0)
    return Windows(argv[2], argv[3], argc == 5 ? argv[4] : "hlidacw");
  if (argc != 1) bench::Konec("usage: bench_hlidac [--wine DIR PROBE [NAME]]");

  const std::string Databaze = "trivasto_bench_" + std::to_string(getpid()) + "_hlidac";
  bench::Vytvorit(Databaze);
  const std::string Pc = Velka_Pismena(Jmeno_Pocitace());
  Naplnit_Databazi(Databaze, Pc);

  // One program folder for all jobs, as on a server that runs many backups.
  test::Docasny_Adresar Adresar;
  fs::copy_file(fs::path(TRIVASTO_BIN) / "Trivasto_hlidac.exe", Adresar / "Trivasto_hlidac.exe");
  Nastavit_Slozku(Adresar.Cesta(), Pc, Databaze);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  const std::string Program = (Adresar / "Trivasto_hlidac.exe").string();
  const fs::path Logy = Adresar / "Log" / Cp1250_Na_Utf8(Pc) / "TRIVASTO_HLIDAC.EXE";

  auto Spustit = [&](const std::string& Zaloha) {
    TProces P{0, Zaloha};
    if (!Spustit_Program(Utf8_Na_Cp1250(Program), P.Zaloha, true, P.Pid))
      bench::Konec("watchdog not started");
    return P;
  };
  auto Jmeno = [](int Cislo) {
    char Text[16];
    std::snprintf(Text, sizeof Text, "BENCH%02d", Cislo);
    return std::string(Text);
  };
  auto Log_OK = [&](const TProces& P) { return Logy / (P.Zaloha + "_OK.log"); };

  // One watchdog of a local job (its window hidden), then one of the remote job (shown).
  // The remote job's watchdog side by side with the bare Qt program of bench_holy_qt,
  // started with it and measured at the same moment.
  for (const auto& [Predpona, Zaloha] : {std::pair{"hlidac1", Jmeno(1)},
                                         std::pair{"hlidac1v", kVzdalena}}) {
    const auto Start = std::chrono::steady_clock::now();
    const TProces P = Spustit(Zaloha);
    TProces Holy{0, "bench_holy_qt"};
    const bool Srovnat = Zaloha == kVzdalena;
    if (Srovnat && !Spustit_Program(TRIVASTO_BUILD "/bench/bench_holy_qt", "", true, Holy.Pid))
      bench::Konec("bench_holy_qt not started");
    Minuta_Kontrol(Predpona, P.Pid, Log_OK(P), P.Zaloha, nullptr,
                   [&] {
                     if (!Srovnat) return;
                     if (!Bezi(Holy.Pid)) bench::Konec("bench_holy_qt ended");
                     Vypsat("holy_qt/rss_mib", Pamet_KiB(Holy.Pid, "status", "VmRSS") / 1024.0);
                     Vypsat("holy_qt/pss_mib", Pamet_KiB(Holy.Pid, "smaps_rollup", "Pss") / 1024.0);
                     Vypsat_Mapu(P.Pid, Predpona);
                     Vypsat_Mapu(Holy.Pid, "holy_qt");
                   },
                   Start);
    Ukoncit({P});
    if (Srovnat) Ukoncit({Holy});
  }

  // Fifty side by side.
  std::vector<TProces> Procesy;
  for (int i = 1; i <= kPocet; ++i) Procesy.push_back(Spustit(Jmeno(i)));
  for (const TProces& P : Procesy) Pockat_Na_Start(Log_OK(P), P.Zaloha);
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
