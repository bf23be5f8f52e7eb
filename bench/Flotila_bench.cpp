// Many computers' watchdogs against one control database, as at 22:00 when the backups
// start them all at once: N watchdogs of N local jobs as real processes, one program
// folder, against a throwaway server of their own (scripts/mariadb.sh). Each job has a
// run record whose last activity this benchmark renews every 20 seconds, so no watchdog
// ever finds a hang and every one keeps checking until it is ended here.
//
//   bench_flotila [--program FILE] [--okno S] [--start S] [--obnova S] [--server DIR]
//                 [--scenar N[:M]]...
//
//   --program FILE   the watchdog measured (default the one of this build's bin/)
//   --okno S         seconds measured while all run (default 120)
//   --start S        seconds the watchdogs get to start watching (default 90)
//   --obnova S       seconds they get to check again after the server's restart (default 120)
//   --server DIR     the server's folder (TRIVASTO_MARIADB_DIR; default a temporary one)
//   --scenar N[:M]   N watchdogs against a server admitting M connections (default the
//                    server's own 151); repeatable; default 50, 200 and 100:50
//
// Per scenario: the server started, the jobs and the watchdogs; the start (until all watch
// or --start has passed); the window, measured from the server's side (SHOW GLOBAL STATUS
// deltas, information_schema.processlist once a second) and from /proc (the server's and
// the watchdogs' CPU time, the watchdogs' memory); then the server stopped and started again,
// and the time until every watchdog has checked again. A watchdog watches when its state
// file (JOB_stav.prom of its log folder) tells of a check of the last 35 seconds that read
// the record. The benchmark's own connection comes in by a port of its own beyond
// max_connections, so the watchdogs have all the server's connections to themselves and
// a server they have filled can still be measured.
//
// Prints one "name value" line per figure, named by the scenario (n50/..., n100m50/...),
// for scripts/bench_flotila.sh.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/Dotazy.h"
#include "app/Hlidac_Ocekavani.h"
#include "bench/Bench_Databaze.h"
#include "bench/Bench_Procesy.h"
#include "common/Nastroje.h"
#include "common/Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Stav_Hlidace.h"
#include "util/Text.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Hodiny = std::chrono::steady_clock;

const std::string kSkript = TRIVASTO_ZDROJ "/scripts/mariadb.sh";
const std::string kMereni = "trivasto_mereni";  // the benchmark's own user on the server
// The benchmark's own port on the server's address, outside max_connections (extra_port),
// so the watchdogs have all of its connections to themselves; a port taken there keeps
// the server from starting, which the start reports.
constexpr int kPort_Mereni = 13306;
constexpr int kObnoveni_s = 20;  // how often the runs' activity is renewed
constexpr int kCerstvy_s = 35;   // a check older than this is no watching

struct TVolby {
  std::string Program = TRIVASTO_BIN "/Trivasto_hlidac.exe";
  int Okno_s = 120;
  int Start_s = 90;
  int Obnova_s = 120;
  std::string Server;
  std::vector<std::pair<int, int>> Scenare;  // watchdogs, max_connections (0: the server's)
};

struct THlidac {
  pid_t Pid = 0;
  std::string Zaloha;   // job name as given on the command line
  bool Bezi = true;     // not yet reaped
  int Kod = -1;         // exit code once reaped (128 + signal for a killed one)
  double Konec_s = 0;   // when it ended, seconds from the start
  double Cpu = 0;       // CPU time at the window's start
  double Zpet_s = -1;   // after the restart: seconds to its first good check, -1 none yet
};

// What the clean-up at exit must end: the watchdogs still running and the server.
std::vector<THlidac>* g_Hlidaci = nullptr;
bool g_Server_Bezi = false;
volatile sig_atomic_t g_Preruseno = 0;

double Cas_Od(Hodiny::time_point Od) { return std::chrono::duration<double>(Hodiny::now() - Od).count(); }

double Ted_Epocha() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void Vypsat(const std::string& Jmeno, double Hodnota) {
  std::printf("%s %.3f\n", Jmeno.c_str(), Hodnota);
  std::fflush(stdout);
}

// Text as one word of the shell.
std::string Slovo(const std::string& Text) {
  std::string Vysledek = "'";
  for (char c : Text) Vysledek += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return Vysledek + "'";
}

// ---- the server ----

// scripts/mariadb.sh with the environment set up by Nastavit_Server; its exit code.
int Skript(const std::string& Prikaz) {
  const int Stav = std::system(("bash " + Slovo(kSkript) + " " + Prikaz + " >&2").c_str());
  return WIFEXITED(Stav) ? WEXITSTATUS(Stav) : -1;
}

void Nastavit_Server(const std::string& Adresar, int Max_Spojeni, int Doba_s) {
  setenv("TRIVASTO_MARIADB_DIR", Adresar.c_str(), 1);
  setenv("TRIVASTO_MARIADB_PORT", "3306", 1);
  std::string Volby = "--extra-port=" + std::to_string(kPort_Mereni) + " --extra-max-connections=2";
  if (Max_Spojeni > 0) Volby += " --max-connections=" + std::to_string(Max_Spojeni);
  setenv("TRIVASTO_MARIADB_VOLBY", Volby.c_str(), 1);
  // Ends the server by itself should this benchmark be killed.
  setenv("TRIVASTO_MARIADB_DOBA", std::to_string(Doba_s).c_str(), 1);
}

void Spustit_Server() {
  g_Server_Bezi = true;
  if (Skript("start") != 0) bench::Konec("the server did not start (scripts/mariadb.sh start)");
}

void Zastavit_Server() {
  if (g_Server_Bezi && Skript("stop") != 0) bench::Konec("the server did not stop");
  g_Server_Bezi = false;
}

// True once a socket listens on Adresa:3306 (/proc/net/tcp: the address's bytes in the
// machine's order, the port in hex, state 0A), without connecting to it.
bool Nasloucha(const std::string& Adresa) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  std::sscanf(Adresa.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
  char Hledane[32];
  std::snprintf(Hledane, sizeof Hledane, "%02X%02X%02X%02X:0CEA", d, c, b, a);
  std::ifstream f("/proc/net/tcp");
  std::string Radek;
  while (std::getline(f, Radek)) {
    std::istringstream Pole(Radek);
    std::string Cislo, Mistni, Vzdalena, Stav;
    if (Pole >> Cislo >> Mistni >> Vzdalena >> Stav && Mistni == Hledane && Stav == "0A") return true;
  }
  return false;
}

// ---- processes ----

using bench::Cas_CPU;

// The watchdog as the backups start it, a child of this benchmark (so its exit code can
// be read), in this process group (an interrupt at the terminal reaches it too), ended
// when this benchmark ends however that happens.
pid_t Spustit_Hlidace(const std::string& Program, const std::string& Zaloha) {
  const pid_t Rodic = getpid();
  const pid_t Pid = fork();
  if (Pid != 0) return Pid;
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  if (getppid() != Rodic) _exit(127);
  const int Nic = open("/dev/null", O_RDWR);
  dup2(Nic, 0);
  dup2(Nic, 1);
  dup2(Nic, 2);
  close_range(3, ~0U, 0);  // the benchmark's connection stays with the benchmark
  execl(Program.c_str(), Program.c_str(), Zaloha.c_str(), static_cast<char*>(nullptr));
  _exit(127);
}

void Ukoncit_Hlidace(std::vector<THlidac>& Hlidaci, Hodiny::time_point Start);

void Uklid() {
  if (g_Hlidaci != nullptr) Ukoncit_Hlidace(*g_Hlidaci, Hodiny::now());
  g_Hlidaci = nullptr;
  if (g_Server_Bezi) Skript("stop");
  g_Server_Bezi = false;
}

// Reaps the watchdogs that have ended, noting their exit codes.
void Sklidit(std::vector<THlidac>& Hlidaci, Hodiny::time_point Start) {
  for (THlidac& H : Hlidaci) {
    int Stav = 0;
    if (!H.Bezi || waitpid(H.Pid, &Stav, WNOHANG) != H.Pid) continue;
    H.Bezi = false;
    H.Kod = WIFEXITED(Stav) ? WEXITSTATUS(Stav) : 128 + WTERMSIG(Stav);
    H.Konec_s = Cas_Od(Start);
  }
}

// Asks every running watchdog to end, waits a bounded time, then kills what is left.
void Ukoncit_Hlidace(std::vector<THlidac>& Hlidaci, Hodiny::time_point Start) {
  for (const THlidac& H : Hlidaci)
    if (H.Bezi) kill(H.Pid, SIGTERM);
  const auto Od = Hodiny::now();
  auto Zbyva = [&] {
    Sklidit(Hlidaci, Start);
    return std::any_of(Hlidaci.begin(), Hlidaci.end(), [](const THlidac& H) { return H.Bezi; });
  };
  while (Zbyva() && Hodiny::now() - Od < 20s) std::this_thread::sleep_for(100ms);
  for (THlidac& H : Hlidaci) {
    if (!H.Bezi) continue;
    kill(H.Pid, SIGKILL);
    waitpid(H.Pid, nullptr, 0);
    H.Bezi = false;
  }
}

// ---- one scenario ----

struct TSouhrn {
  double Soucet = 0, Max = 0;
  int Pocet = 0;
  void Pridat(double x) {
    Soucet += x;
    Max = Pocet == 0 ? x : std::max(Max, x);
    ++Pocet;
  }
  double Prumer() const { return Pocet > 0 ? Soucet / Pocet : 0; }
};

struct TBeh {
  explicit TBeh(const TVolby& V) : Volby(V) {}
  const TVolby& Volby;
  std::string Predpona;  // names the figures: n50, n100m50
  std::string Adresa;    // the server's loopback address
  std::string Heslo;     // of the benchmark's own user, made for this run
  TSQL Mereni;           // the benchmark's own connection
  bool Pripojeno = false;
  bool Pozastaveno = false;  // the server is being restarted: no statements of ours
  int64_t Dotazu = 0;        // statements sent on Mereni, taken off the server's count
  Hodiny::time_point Start;  // the watchdogs' start
  Hodiny::time_point Obnoveno;
  Hodiny::time_point Vzorek;
  bool Vzorkovat = false;    // processlist sampled once a second into Spojeni
  TSouhrn Spojeni;
  fs::path Logy;             // the watchdogs' log folder
  std::vector<THlidac> Hlidaci;
};

void Pripojit(TBeh& B) {
  if (B.Pripojeno) SQL_Zavrit(B.Mereni);
  std::string Chyba;
  B.Pripojeno = SQL_Otevrit(B.Mereni, B.Adresa, kMereni, B.Heslo, "trivasto", kPort_Mereni, Chyba) == 0;
  if (!B.Pripojeno) bench::Konec("cannot connect to " + B.Adresa + ": " + Chyba);
}

bool Dotaz(TBeh& B, const std::string& Text) {
  ++B.Dotazu;
  return SQL_Dotaz(B.Mereni, Text) == 0;
}

std::string Hodnota(TBeh& B, const std::string& Text) {
  std::string Vysledek;
  if (!Dotaz(B, Text) || B.Mereni.Pocet_Radku < 1)
    bench::Konec(Text + ": " + SQL_Text_Chyby(B.Mereni));
  SQL_Hodnota(B.Mereni, 0, 0, Vysledek);
  return Vysledek;
}

// The server's counters of the measuring.
std::map<std::string, double> Stav_Serveru(TBeh& B) {
  const std::string Text =
      "show global status where variable_name in ('Questions', 'Connections', "
      "'Connection_errors_max_connections', 'Aborted_connects', 'Max_used_connections')";
  if (!Dotaz(B, Text)) bench::Konec(Text + ": " + SQL_Text_Chyby(B.Mereni));
  std::map<std::string, double> Stav;
  std::string Jmeno, Cislo;
  for (int i = 0; i < B.Mereni.Pocet_Radku; ++i) {
    SQL_Hodnota(B.Mereni, i, 0, Jmeno);
    SQL_Hodnota(B.Mereni, i, 1, Cislo);
    Stav[Jmeno] = std::atof(Cislo.c_str());
  }
  if (Stav.size() != 5) bench::Konec("SHOW GLOBAL STATUS lacks a counter");
  return Stav;
}

// What keeps going in every wait: interrupts end the benchmark, ended watchdogs are
// reaped, the runs' activity is renewed, and connections are sampled when asked.
void Krok(TBeh& B) {
  if (g_Preruseno) bench::Konec("interrupted");
  Sklidit(B.Hlidaci, B.Start);
  if (B.Pozastaveno) return;
  const auto Ted = Hodiny::now();
  if (Ted - B.Obnoveno >= std::chrono::seconds(kObnoveni_s)) {
    // A lost connection is made again by the statement itself; a refused one is tried
    // again at the next renewal, well within any watchdog's limit.
    Dotaz(B, "update trivasto_log set posledni_aktivita = now()");
    B.Obnoveno = Ted;
  }
  if (B.Vzorkovat && Ted - B.Vzorek >= 1s) {
    B.Vzorek = Ted;
    std::string Pocet;
    if (Dotaz(B, "select count(*) from information_schema.processlist where user = 'trivasto'") &&
        B.Mereni.Pocet_Radku > 0)
      B.Spojeni.Pridat(std::atof(SQL_Hodnota(B.Mereni, 0, 0, Pocet).c_str()));
  }
}

void Cekat(TBeh& B, std::chrono::milliseconds Doba) {
  const auto Do = Hodiny::now() + Doba;
  while (Hodiny::now() < Do) {
    Krok(B);
    std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(
        100ms, std::chrono::duration_cast<std::chrono::milliseconds>(Do - Hodiny::now()) + 1ms));
  }
}

// The watchdog's state file: false when there is none that can be read. Zmena gets the
// time it was written (seconds since 1970), from the same open file as its text.
bool Precist_Stav(const TBeh& B, const THlidac& H, TStav_Hlidace& S, double& Zmena) {
  const fs::path Soubor = B.Logy / (H.Zaloha + "_stav.prom");
  FILE* f = std::fopen(Soubor.c_str(), "rb");
  if (f == nullptr) return false;
  struct stat Info {};
  std::string Text;
  char Blok[4096];
  size_t n;
  while ((n = std::fread(Blok, 1, sizeof Blok, f)) > 0) Text.append(Blok, n);
  const bool Ok = fstat(fileno(f), &Info) == 0;
  std::fclose(f);
  Zmena = static_cast<double>(Info.st_mtim.tv_sec) + static_cast<double>(Info.st_mtim.tv_nsec) / 1e9;
  return Ok && Stav_Z_Textu(Text, S) && S.Pid == H.Pid;
}

// Running and watching: a check of the last kCerstvy_s seconds that read the record.
bool Sleduje(const TBeh& B, const THlidac& H, std::string* Stav = nullptr) {
  TStav_Hlidace S;
  double Zmena = 0;
  if (!H.Bezi || !Precist_Stav(B, H, S, Zmena)) return false;
  if (Stav != nullptr) *Stav = S.Stav;
  return S.Stav != "ceka_na_databazi" && static_cast<double>(S.Kontrola_s) >= Ted_Epocha() - kCerstvy_s;
}

int Pocet_Sledujicich(const TBeh& B) {
  return static_cast<int>(
      std::count_if(B.Hlidaci.begin(), B.Hlidaci.end(), [&](const THlidac& H) { return Sleduje(B, H); }));
}

int Pocet_Bezicich(const TBeh& B) {
  return static_cast<int>(
      std::count_if(B.Hlidaci.begin(), B.Hlidaci.end(), [](const THlidac& H) { return H.Bezi; }));
}

// The control database: N local jobs FLOTILA001... of the computer Pc, each with a run
// that is going on (ukonceno stays zero), active now.
void Naplnit_Databazi(TBeh& B, int Pocet, const std::string& Pc) {
  for (const std::string& Text :
       {std::string("delete from trivasto_log"), std::string("delete from trivasto"),
        "insert into trivasto (pc, data_name, data_host, zdroj) select " + SQL_Retezec(Pc) +
            ", concat('FLOTILA', lpad(seq, 3, '0')), " + SQL_Retezec(Pc) + ", '/data' from seq_1_to_" +
            std::to_string(Pocet),
        std::string("insert into trivasto_log (pc, data_name, spusteno, posledni_aktivita) "
                    "select pc, data_name, now(), now() from trivasto")})
    if (!Dotaz(B, Text)) bench::Konec(Text + ": " + SQL_Text_Chyby(B.Mereni));
  B.Obnoveno = Hodiny::now();
}

// Trivasto.ini and Trivasto.dat of the program folder (cp1250): the server's address, and
// an inactivity limit no run of the benchmark reaches.
void Nastavit_Slozku(const fs::path& Adresar, const std::string& Pc, const std::string& Host) {
  test::Zapsat(Adresar / "Trivasto.ini", test::hlidac::Ini_Pred_Behem(Pc, "trivasto", 1440, Host));
  test::Zapsat_Heslo(Adresar / "Trivasto.dat", "trivasto");
}

// The watchdogs from their start until all watch (or the limit): how long that took, the
// peak of their connections and the connections the server turned away meanwhile.
void Start(TBeh& B, const fs::path& Program, int Pocet) {
  const std::string p = B.Predpona + "/start/";
  Dotaz(B, "flush status");
  const std::map<std::string, double> Pred = Stav_Serveru(B);
  B.Start = Hodiny::now();
  for (int i = 1; i <= Pocet; ++i) {
    char Jmeno[24];
    std::snprintf(Jmeno, sizeof Jmeno, "FLOTILA%03d", i);
    THlidac H;
    H.Zaloha = Jmeno;
    H.Pid = Spustit_Hlidace(Program.string(), H.Zaloha);
    if (H.Pid < 0) bench::Konec("fork failed");
    B.Hlidaci.push_back(H);
  }
  double Vse_s = -1;
  while (Cas_Od(B.Start) < B.Volby.Start_s) {
    Cekat(B, 1s);
    const bool Vse = std::all_of(B.Hlidaci.begin(), B.Hlidaci.end(),
                                 [&](const THlidac& H) { return !H.Bezi || Sleduje(B, H); });
    if (Vse && Pocet_Bezicich(B) > 0) {
      Vse_s = Cas_Od(B.Start);
      break;
    }
  }
  const std::map<std::string, double> Po = Stav_Serveru(B);
  Vypsat(p + "sleduje", Pocet_Sledujicich(B));
  Vypsat(p + "vse_s", Vse_s);
  Vypsat(p + "spojeni_max", Po.at("Max_used_connections") - 1);
  Vypsat(p + "odmitnuto",
         Po.at("Connection_errors_max_connections") - Pred.at("Connection_errors_max_connections"));
  Vypsat(p + "aborted_connects", Po.at("Aborted_connects") - Pred.at("Aborted_connects"));
}

// The window: the server's counters, the server's and the watchdogs' CPU time and the
// watchdogs' memory over Okno_s seconds of everyone running.
void Okno(TBeh& B, const std::string& Server) {
  const std::string p = B.Predpona + "/okno/";
  Dotaz(B, "flush status");
  const std::map<std::string, double> Pred = Stav_Serveru(B);
  const int64_t Dotazu_Pred = B.Dotazu;
  const int64_t Pid_Serveru_ = bench::Pid_Serveru(Server);
  const double Cpu_Serveru = Cas_CPU(Pid_Serveru_);
  for (THlidac& H : B.Hlidaci) H.Cpu = H.Bezi ? Cas_CPU(H.Pid) : -1;
  const auto Od = Hodiny::now();
  B.Spojeni = {};
  B.Vzorkovat = true;
  Cekat(B, std::chrono::seconds(B.Volby.Okno_s));
  B.Vzorkovat = false;
  const double Doba_s = Cas_Od(Od);
  const double Cpu_Serveru_Okna = Cas_CPU(Pid_Serveru_) - Cpu_Serveru;
  const std::map<std::string, double> Po = Stav_Serveru(B);
  const double Vlastni = static_cast<double>(B.Dotazu - Dotazu_Pred);
  TSouhrn Cpu, Rss, Pss;
  int Ceka = 0;
  for (const THlidac& H : B.Hlidaci) {
    if (!H.Bezi || H.Cpu < 0) continue;
    const double Ted = Cas_CPU(H.Pid);
    const int64_t R = bench::Pamet_KiB(H.Pid, "smaps_rollup", "Rss");
    const int64_t P = bench::Pamet_KiB(H.Pid, "smaps_rollup", "Pss");
    if (Ted < 0 || R < 0 || P < 0) continue;
    Cpu.Pridat((Ted - H.Cpu) / Doba_s * 3600);
    Rss.Pridat(static_cast<double>(R) / 1024.0);
    Pss.Pridat(static_cast<double>(P) / 1024.0);
    std::string Stav;
    Sleduje(B, H, &Stav);
    Ceka += Stav == "ceka_na_databazi";
  }
  const int Bezi = Pocet_Bezicich(B);
  auto Rozdil = [&](const char* Jmeno) { return Po.at(Jmeno) - Pred.at(Jmeno); };
  Vypsat(p + "s", Doba_s);
  Vypsat(p + "bezi", Bezi);
  Vypsat(p + "sleduje", Pocet_Sledujicich(B));
  Vypsat(p + "ceka_na_databazi", Ceka);
  Vypsat(p + "spojeni_max", Po.at("Max_used_connections") - 1);
  Vypsat(p + "spojeni_max_vzorky", B.Spojeni.Max);
  Vypsat(p + "spojeni_prumer_vzorky", B.Spojeni.Prumer());
  Vypsat(p + "dotazy_za_s", (Rozdil("Questions") - Vlastni) / Doba_s);
  Vypsat(p + "spojeni_za_s", Rozdil("Connections") / Doba_s);
  Vypsat(p + "odmitnuto", Rozdil("Connection_errors_max_connections"));
  Vypsat(p + "aborted_connects", Rozdil("Aborted_connects"));
  Vypsat(p + "server_cpu_s", Cpu_Serveru_Okna);
  Vypsat(p + "server_cpu_s_za_hlidac_h", Bezi > 0 ? Cpu_Serveru_Okna / Doba_s * 3600 / Bezi : 0);
  Vypsat(p + "hlidac_cpu_s_za_h/prumer", Cpu.Prumer());
  Vypsat(p + "hlidac_cpu_s_za_h/max", Cpu.Max);
  Vypsat(p + "rss_mib/prumer", Rss.Prumer());
  Vypsat(p + "rss_mib/max", Rss.Max);
  Vypsat(p + "pss_mib/prumer", Pss.Prumer());
  Vypsat(p + "pss_mib/max", Pss.Max);
}

// The server stopped and started again: the time until every watchdog running has checked
// again and read the record, and the connections of that moment.
void Obnova(TBeh& B) {
  const std::string p = B.Predpona + "/obnova/";
  std::vector<bool> Bezel, Sledoval;
  for (const THlidac& H : B.Hlidaci) {
    Bezel.push_back(H.Bezi);
    Sledoval.push_back(Sleduje(B, H));
  }
  const auto Pocet_Bezelo = std::count(Bezel.begin(), Bezel.end(), true);
  Vypsat(p + "bezi", static_cast<double>(Pocet_Bezelo));
  Vypsat(p + "sledovalo", static_cast<double>(std::count(Sledoval.begin(), Sledoval.end(), true)));

  // No statement of ours while the server is away.
  B.Pozastaveno = true;
  SQL_Zavrit(B.Mereni);
  B.Pripojeno = false;
  const auto Zastaveno = Hodiny::now();
  if (Skript("stop") != 0) bench::Konec("the server did not stop");
  // Back on its address, which the watchdogs know, even if another server has meanwhile
  // taken or left one the script would choose (its option comes after the script's own).
  const char* Volby = std::getenv("TRIVASTO_MARIADB_VOLBY");
  setenv("TRIVASTO_MARIADB_VOLBY", (std::string(Volby ? Volby : "") + " --bind-address=" + B.Adresa).c_str(), 1);
  FILE* Start = popen(("bash " + Slovo(kSkript) + " start >&2").c_str(), "r");
  if (Start == nullptr) bench::Konec("scripts/mariadb.sh start not run");
  double Nahore = -1;  // when it listened again, seconds since 1970
  while (Nahore < 0 && Cas_Od(Zastaveno) < 300) {
    Krok(B);
    if (Nasloucha(B.Adresa)) Nahore = Ted_Epocha();
    else std::this_thread::sleep_for(20ms);
  }
  Vypsat(p + "vypadek_s", Cas_Od(Zastaveno));
  if (pclose(Start) != 0 || Nahore < 0) bench::Konec("the server did not start again on " + B.Adresa);
  B.Pozastaveno = false;
  Pripojit(B);
  B.Obnoveno = Hodiny::now() - std::chrono::seconds(kObnoveni_s);
  B.Spojeni = {};
  B.Vzorkovat = true;

  // A check that read the record, written at or after the second the server listened in
  // (a check of that second before it failed and says so).
  const double Od = std::floor(Nahore);
  auto Vsichni = [&](const std::vector<bool>& Kdo) {
    for (size_t i = 0; i < B.Hlidaci.size(); ++i)
      if (Kdo[i] && B.Hlidaci[i].Zpet_s < 0) return false;
    return true;
  };
  const auto Konec = Hodiny::now() + std::chrono::seconds(B.Volby.Obnova_s);
  while (Hodiny::now() < Konec) {
    for (THlidac& H : B.Hlidaci) {
      TStav_Hlidace S;
      double Zmena = 0;
      if (H.Zpet_s < 0 && H.Bezi && Precist_Stav(B, H, S, Zmena) && S.Kontrola_s >= Od &&
          S.Stav != "ceka_na_databazi")
        H.Zpet_s = std::max(0.0, Zmena - Nahore);
    }
    if (std::all_of(B.Hlidaci.begin(), B.Hlidaci.end(), [](const THlidac& H) { return !H.Bezi || H.Zpet_s >= 0; }))
      break;
    Cekat(B, 250ms);
  }
  B.Vzorkovat = false;
  const std::map<std::string, double> Po = Stav_Serveru(B);
  double Posledni = 0, Posledni_Sledujici = 0;
  int Zpet = 0;
  for (size_t i = 0; i < B.Hlidaci.size(); ++i) {
    const double z = B.Hlidaci[i].Zpet_s;
    if (z < 0) continue;
    ++Zpet;
    Posledni = std::max(Posledni, z);
    if (Sledoval[i]) Posledni_Sledujici = std::max(Posledni_Sledujici, z);
  }
  Vypsat(p + "zpet", Zpet);
  Vypsat(p + "nevratilo", static_cast<double>(Pocet_Bezelo - Zpet));
  Vypsat(p + "vsichni_s", Vsichni(Bezel) ? Posledni : -1);
  Vypsat(p + "sledovali_s", Vsichni(Sledoval) ? Posledni_Sledujici : -1);
  Vypsat(p + "spojeni_max", Po.at("Max_used_connections") - 1);
  Vypsat(p + "spojeni_max_vzorky", B.Spojeni.Max);
  Vypsat(p + "odmitnuto", Po.at("Connection_errors_max_connections"));
  Vypsat(p + "aborted_connects", Po.at("Aborted_connects"));
}

void Scenar(const TVolby& Volby, const std::string& Server, int Pocet, int Max_Spojeni) {
  TBeh B(Volby);
  B.Predpona = "n" + std::to_string(Pocet) + (Max_Spojeni > 0 ? "m" + std::to_string(Max_Spojeni) : "");
  std::fprintf(stderr, "bench: %s: %d watchdogs\n", B.Predpona.c_str(), Pocet);
  Nastavit_Server(Server, Max_Spojeni, Volby.Start_s + Volby.Okno_s + Volby.Obnova_s + 600);
  Spustit_Server();
  B.Adresa = bench::Adresa_Serveru(Server);

  // The benchmark's user, with a password of this run: everyone's connections in the
  // processlist, and FLUSH STATUS.
  std::random_device Nahoda;
  for (int i = 0; i < 24; ++i) B.Heslo += "0123456789abcdef"[Nahoda() % 16];
  if (!test::Jako_Root("CREATE USER IF NOT EXISTS '" + kMereni + "'@'%';\nALTER USER '" + kMereni +
                 "'@'%' IDENTIFIED BY '" + B.Heslo + "';\nGRANT PROCESS, RELOAD ON *.* TO '" +
                 kMereni + "'@'%';\nGRANT ALL PRIVILEGES ON trivasto.* TO '" + kMereni + "'@'%';\n"))
    bench::Konec("the benchmark's user not made");
  Pripojit(B);
  Vypsat(B.Predpona + "/hlidacu", Pocet);
  Vypsat(B.Predpona + "/max_connections", std::atof(Hodnota(B, "select @@global.max_connections").c_str()));

  const std::string Pc = Velka_Pismena(Jmeno_Pocitace());
  Naplnit_Databazi(B, Pocet, Pc);
  test::Docasny_Adresar Adresar;
  const fs::path Program = Adresar / "Trivasto_hlidac.exe";
  fs::copy_file(Volby.Program, Program);
  Nastavit_Slozku(Adresar.Cesta(), Pc, B.Adresa);
  B.Logy = Adresar / "Log" / Cp1250_Na_Utf8(Pc) / "TRIVASTO_HLIDAC.EXE";

  g_Hlidaci = &B.Hlidaci;
  Start(B, Program, Pocet);
  Okno(B, Server);
  Obnova(B);

  // Those that ended by themselves, by exit code, and when on average.
  std::map<int, TSouhrn> Kody;
  for (const THlidac& H : B.Hlidaci)
    if (!H.Bezi) Kody[H.Kod].Pridat(H.Konec_s);
  int Skoncilo = 0;
  for (const auto& [Kod, Souhrn] : Kody) {
    Vypsat(B.Predpona + "/skoncilo/kod_" + std::to_string(Kod), Souhrn.Pocet);
    Vypsat(B.Predpona + "/skoncilo/kod_" + std::to_string(Kod) + "/po_s", Souhrn.Prumer());
    Skoncilo += Souhrn.Pocet;
  }
  Vypsat(B.Predpona + "/skoncilo", Skoncilo);
  Ukoncit_Hlidace(B.Hlidaci, B.Start);
  g_Hlidaci = nullptr;
  SQL_Zavrit(B.Mereni);
  Zastavit_Server();
}

int Cislo_Volby(const char* Text, const char* Volba) {
  char* Konec = nullptr;
  const long Cislo = std::strtol(Text, &Konec, 10);
  if (Konec == Text || *Konec != '\0' || Cislo <= 0 || Cislo > 100000)
    bench::Konec(std::string(Volba) + " takes a positive number");
  return static_cast<int>(Cislo);
}

}  // namespace

int main(int argc, char** argv) {
  TVolby Volby;
  for (int i = 1; i < argc; ++i) {
    const std::string Volba = argv[i];
    if (i + 1 >= argc) bench::Konec("usage: bench_flotila [--program FILE] [--okno S] [--start S] "
                                    "[--obnova S] [--server DIR] [--scenar N[:M]]...");
    const char* Hodnota = argv[++i];
    if (Volba == "--program") Volby.Program = Hodnota;
    else if (Volba == "--okno") Volby.Okno_s = Cislo_Volby(Hodnota, "--okno");
    else if (Volba == "--start") Volby.Start_s = Cislo_Volby(Hodnota, "--start");
    else if (Volba == "--obnova") Volby.Obnova_s = Cislo_Volby(Hodnota, "--obnova");
    else if (Volba == "--server") Volby.Server = Hodnota;
    else if (Volba == "--scenar") {
      const std::string Text = Hodnota;
      const size_t Dvojtecka = Text.find(':');
      Volby.Scenare.emplace_back(Cislo_Volby(Text.substr(0, Dvojtecka).c_str(), "--scenar"),
                                 Dvojtecka == std::string::npos
                                     ? 0
                                     : Cislo_Volby(Text.substr(Dvojtecka + 1).c_str(), "--scenar"));
    } else bench::Konec("unknown option " + Volba);
  }
  if (Volby.Scenare.empty()) Volby.Scenare = {{50, 0}, {200, 0}, {100, 50}};
  if (!fs::is_regular_file(Volby.Program)) bench::Konec("no program " + Volby.Program);

  bench::Pripravit_Knihovnu();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::atexit(Uklid);
  struct sigaction Obsluha {};
  Obsluha.sa_handler = [](int) { g_Preruseno = 1; };
  sigaction(SIGINT, &Obsluha, nullptr);
  sigaction(SIGTERM, &Obsluha, nullptr);

  // The server's folder: the one given (the script stops a server left in it), or one of
  // this run; the data directory is made once and serves every scenario.
  std::unique_ptr<test::Docasny_Adresar> Docasny;
  std::string Server = Volby.Server;
  if (Server.empty()) {
    Docasny = std::make_unique<test::Docasny_Adresar>();
    Server = (*Docasny / "server").string();
  }
  for (const auto& [Pocet, Max_Spojeni] : Volby.Scenare) Scenar(Volby, Server, Pocet, Max_Spojeni);
  return 0;
}
