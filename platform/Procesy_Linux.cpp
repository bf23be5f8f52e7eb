// Starting and ending processes on Linux.

#include "platform/Platforma.h"
#include "platform/Prikaz.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "util/Text.h"

// glibc 2.36 declares these without C linkage for C++ callers.
extern "C" {
#include <sys/pidfd.h>
}

extern char** environ;

namespace platforma {

namespace {

// Waits for one child of ours on a thread of its own, so an ended child never stays
// a zombie. Only this pid is waited for: no SIGCHLD handler is installed and no other
// child is touched, so QProcess and anything else that starts processes keep theirs.
void Sklidit_Potomka(pid_t pid) {
  try {
    std::thread([pid] {
      int stav = 0;
      while (::waitpid(pid, &stav, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (...) {
    // No thread to be had: the ended child stays a zombie until this process ends.
  }
}

// Starts the child; its id, or 0 on failure with the system's reason in Duvod when
// given. The caller waits for it or has it reaped.
pid_t Spustit_Potomka(const std::string& Program, const std::vector<std::string>& Argumenty,
                      bool Na_Pozadi, std::string* Duvod, const std::string& Slozka = std::string(),
                      char* const* Prostredi = environ) {
  auto Selhalo = [Duvod](int Chyba) -> pid_t {
    if (Duvod) *Duvod = Utf8_Na_Cp1250(std::strerror(Chyba));
    return 0;
  };
  if (Program.empty()) return Selhalo(ENOENT);
  const std::string program = Cp1250_Na_Utf8(Program);
  std::vector<std::string> argumenty;
  argumenty.reserve(Argumenty.size());
  for (const std::string& a : Argumenty) argumenty.push_back(Cp1250_Na_Utf8(a));
  if (argumenty.empty()) argumenty.push_back(program);
  std::vector<char*> argv;
  for (std::string& a : argumenty) argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t akce;
  posix_spawnattr_t atributy;
  if (const int e = posix_spawn_file_actions_init(&akce); e != 0) return Selhalo(e);
  if (const int e = posix_spawnattr_init(&atributy); e != 0) {
    posix_spawn_file_actions_destroy(&akce);
    return Selhalo(e);
  }
  bool pripraveno = true;
  if (Na_Pozadi) {
    for (int fd = 0; fd <= 2; ++fd)
      pripraveno = pripraveno && posix_spawn_file_actions_addopen(
                                     &akce, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0) == 0;
  }
  // Nothing but the standard streams reaches the child, whatever flags the
  // descriptors of this process carry.
  pripraveno = pripraveno && posix_spawn_file_actions_addclosefrom_np(&akce, 3) == 0;
  // Its own folder, entered by the child before its program is run.
  const std::string slozka = Cp1250_Na_Utf8(Slozka);
  pripraveno = pripraveno && (slozka.empty() ||
                              posix_spawn_file_actions_addchdir_np(&akce, slozka.c_str()) == 0);
  // The child starts with no signal blocked and the usual dispositions, whatever this
  // process (or its Qt threads) changed.
  sigset_t prazdna, vse;
  sigemptyset(&prazdna);
  sigfillset(&vse);
  short priznaky = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (Na_Pozadi) priznaky |= POSIX_SPAWN_SETSID;
  pripraveno = pripraveno && posix_spawnattr_setsigmask(&atributy, &prazdna) == 0 &&
               posix_spawnattr_setsigdefault(&atributy, &vse) == 0 &&
               posix_spawnattr_setflags(&atributy, priznaky) == 0;

  pid_t pid = 0;
  // posix_spawn reports a program that cannot be run (missing, not executable, a bad
  // interpreter) by the error of its exec.
  const int chyba = pripraveno ? posix_spawn(&pid, program.c_str(), &akce, &atributy, argv.data(),
                                             Prostredi)
                               : ENOMEM;
  posix_spawnattr_destroy(&atributy);
  posix_spawn_file_actions_destroy(&akce);
  if (chyba != 0 || pid <= 0) return Selhalo(chyba != 0 ? chyba : ECHILD);
  return pid;
}

}  // namespace

int64_t Spustit_Proces(const std::string& Program, const std::vector<std::string>& Argumenty,
                       bool Na_Pozadi, std::string* Duvod, const std::string& Slozka) {
  const pid_t pid = Spustit_Potomka(Program, Argumenty, Na_Pozadi, Duvod, Slozka);
  if (pid > 0) Sklidit_Potomka(pid);
  return pid;
}

int Spustit_A_Pockat(const std::string& Program, const std::vector<std::string>& Argumenty,
                     int Limit_ms) {
  const pid_t pid = Spustit_Potomka(Program, Argumenty, true, nullptr);
  if (pid <= 0) return -1;
  // Polled rather than waited for, so that the limit holds whatever the child does.
  const auto konec = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit_ms);
  int stav = 0;
  for (;;) {
    const pid_t r = ::waitpid(pid, &stav, WNOHANG);
    if (r == pid) break;
    if (r < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= konec) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &stav, 0) < 0 && errno == EINTR) {
      }
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(stav) ? WEXITSTATUS(stav) : -1;
}

bool Spustit_Prikaz_Na_Pozadi(const std::string& Prikaz, const TPromenne_Prostredi& Promenne,
                              int Limit_ms, std::function<void(const std::string&)> Po_Konci,
                              std::string& Duvod) {
  pid_t pid = 0;
  try {
    // The caller's environment without the names given, then those names.
    std::vector<std::string> prostredi;
    std::vector<std::string> nazvy;
    for (const auto& [Nazev, Hodnota] : Promenne) {
      nazvy.push_back(Cp1250_Na_Utf8(Nazev) + "=");
      prostredi.push_back(nazvy.back() + Cp1250_Na_Utf8(Hodnota));
    }
    for (char** e = environ; e && *e; ++e) {
      const std::string_view polozka(*e);
      bool nahrazena = false;
      for (const std::string& n : nazvy) nahrazena = nahrazena || polozka.starts_with(n);
      if (!nahrazena) prostredi.emplace_back(polozka);
    }
    std::vector<char*> env;
    for (std::string& p : prostredi) env.push_back(p.data());
    env.push_back(nullptr);
    // Its own session, so its process group is its own and ends with it at the limit.
    pid = Spustit_Potomka("/bin/sh", {"sh", "-c", Prikaz}, true, &Duvod, std::string(), env.data());
    if (pid <= 0) return false;
    std::thread([pid, Limit_ms, Po_Konci = std::move(Po_Konci)] {
      const auto konec = std::chrono::steady_clock::now() + std::chrono::milliseconds(Limit_ms);
      int stav = 0;
      bool ukoncen = false;
      for (;;) {
        const pid_t r = ::waitpid(pid, &stav, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return;  // not ours to wait for any more: nothing to tell
        if (std::chrono::steady_clock::now() >= konec) {
          ::kill(-pid, SIGKILL);
          while (::waitpid(pid, &stav, 0) < 0 && errno == EINTR) {
          }
          ukoncen = true;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      Ohlasit_Konec_Prikazu(Po_Konci, ukoncen, Limit_ms, WIFEXITED(stav) ? WEXITSTATUS(stav) : 0,
                            WIFSIGNALED(stav) ? WTERMSIG(stav) : 0);
    }).detach();
    return true;
  } catch (...) {
    // No thread to be had: the command runs on unwatched, as a child that is never
    // waited for.
    if (pid > 0) return true;
    Duvod = Utf8_Na_Cp1250(std::strerror(ENOMEM));
    return false;
  }
}

namespace {

// The kernel keeps 15 characters of a process name.
constexpr size_t kDelka_Nazvu = 15;

std::string Zkraceny_Nazev(const std::string& Nazev) {
  return Velka_Pismena(Nazev.substr(0, kDelka_Nazvu));
}

// A file of /proc (they report no size, so read to the end); false when it cannot be read.
bool Precist_Proc(const std::string& Soubor, std::string& Text) {
  return Precist_Soubor(Soubor, Text) == 0 && !Text.empty();
}

int64_t Ms_Od_Startu_Systemu() {
  timespec t{};
  ::clock_gettime(CLOCK_BOOTTIME, &t);
  return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Name, parent and start from /proc/PID/stat: "pid (comm) state ppid ..." with the start
// as the 22nd field, in clock ticks since boot; Skoncil for a process that has ended. The name may hold blanks and brackets,
// so the fields are counted from its last ')'.
bool Precist_Stat(const std::string& Proc, TProces& P, bool& Skoncil) {
  std::string stat;
  if (!Precist_Proc(Proc + "/stat", stat)) return false;
  const size_t zacatek = stat.find('('), konec = stat.rfind(')');
  if (zacatek == std::string::npos || konec == std::string::npos || konec < zacatek) return false;
  P.Kratke_Jmeno = Utf8_Na_Cp1250(stat.substr(zacatek + 1, konec - zacatek - 1));
  std::vector<std::string> pole;
  size_t i = konec + 1;
  while (i < stat.size()) {
    while (i < stat.size() && stat[i] == ' ') ++i;
    const size_t od = i;
    while (i < stat.size() && stat[i] != ' ' && stat[i] != '\n') ++i;
    if (i > od) pole.push_back(stat.substr(od, i - od));
    if (i < stat.size() && stat[i] == '\n') break;
  }
  // pole[0] is field 3 (the state): the parent is field 4, the start field 22.
  if (pole.size() < 20) return false;
  Skoncil = pole[0] == "Z" || pole[0] == "X";  // ended, not yet reaped by its parent
  errno = 0;
  const long long rodic = std::strtoll(pole[1].c_str(), nullptr, 10);
  const unsigned long long start = std::strtoull(pole[19].c_str(), nullptr, 10);
  const long tiky = ::sysconf(_SC_CLK_TCK);
  if (errno != 0 || tiky <= 0) return false;
  P.Rodic = rodic;
  P.Start_ms = static_cast<int64_t>(start * 1000 / static_cast<unsigned long long>(tiky));
  P.Vek_ms = Ms_Od_Startu_Systemu() - P.Start_ms;
  if (P.Vek_ms < 0) P.Vek_ms = 0;
  return true;
}

// The file name of the executable; empty when it cannot be read (another user's
// process for anyone but root).
std::string Jmeno_Spustitelneho(const std::string& Proc) {
  char cil[4096];
  const ssize_t n = ::readlink((Proc + "/exe").c_str(), cil, sizeof cil - 1);
  if (n <= 0) return {};
  std::string spustitelny(cil, static_cast<size_t>(n));
  const std::string smazano = " (deleted)";  // the file was replaced while running
  if (spustitelny.size() > smazano.size() &&
      spustitelny.compare(spustitelny.size() - smazano.size(), smazano.size(), smazano) == 0)
    spustitelny.resize(spustitelny.size() - smazano.size());
  const size_t lomitko = spustitelny.rfind('/');
  if (lomitko != std::string::npos) spustitelny.erase(0, lomitko + 1);
  return Utf8_Na_Cp1250(spustitelny);
}

bool Zije(int pidfd) { return pidfd_send_signal(pidfd, 0, nullptr, 0) == 0 || errno == EPERM; }


// The command line of /proc/PID; none when it cannot be read.
void Precist_Radek(const std::string& Proc, TProces& P) {
  std::string radek;
  if (Precist_Proc(Proc + "/cmdline", radek)) {
    if (radek.back() != '\0') radek.push_back('\0');
    for (size_t od = 0; od < radek.size();) {
      const size_t konec = radek.find('\0', od);
      P.Argumenty.push_back(Utf8_Na_Cp1250(radek.substr(od, konec - od)));
      od = konec + 1;
    }
  }
}

}  // namespace

void Zavrit_Drzeni_Procesu(intptr_t Drzeni) { ::close(static_cast<int>(Drzeni)); }

int Otevrit_Proces(int64_t Pid, TProces& Proces) {
  Proces = TProces();
  if (Pid <= 0 || Pid > INT32_MAX) return 3;
  const pid_t pid = static_cast<pid_t>(Pid);
  // The pidfd pins this very process: should it end and its id go to another program
  // while /proc is read, the check below finds it ended and nothing read is used.
  // Refused (a seccomp profile, a kernel before 5.3): it cannot be examined safely.
  const int pidfd = pidfd_open(pid, 0);
  if (pidfd < 0) return errno == ESRCH ? 3 : 1;
  TProces p;
  p.Pid = Pid;
  p.Drzeni = pidfd;
  const std::string proc = "/proc/" + std::to_string(pid);
  bool skoncil = false;
  // Unreadable while it lives: /proc hides it (hidepid) or fails otherwise.
  if (!Precist_Stat(proc, p, skoncil)) return Zije(pidfd) ? 1 : 3;
  if (skoncil) return 3;
  p.Jmeno = Jmeno_Spustitelneho(proc);
  Precist_Radek(proc, p);
  // What was read belongs to the process the pidfd holds only while that one lives.
  if (!Zije(pidfd)) return 3;
  Proces = std::move(p);
  return 0;
}

bool Procesy_Programu(const std::string& Nazev, std::vector<TProces>& Procesy) {
  Procesy.clear();
  DIR* adresar = ::opendir("/proc");
  if (adresar == nullptr) return false;
  bool nejaky = false;  // /proc lists at least this process when it is mounted
  while (const dirent* polozka = ::readdir(adresar)) {
    char* konec = nullptr;
    const long pid = std::strtol(polozka->d_name, &konec, 10);
    if (pid <= 0 || konec == polozka->d_name || *konec != '\0') continue;
    nejaky = true;
    // Only looked at, never ended through this: nothing is held.
    TProces p;
    p.Pid = pid;
    const std::string proc = std::string("/proc/") + polozka->d_name;
    bool skoncil = false;
    if (!Precist_Stat(proc, p, skoncil) || skoncil) continue;  // gone meanwhile, or ended
    p.Jmeno = Jmeno_Spustitelneho(proc);
    if (!Proces_Je_Program(p, Nazev)) continue;
    Precist_Radek(proc, p);
    Procesy.push_back(std::move(p));
  }
  ::closedir(adresar);
  return nejaky;
}

bool Proces_Je_Program(const TProces& Proces, const std::string& Nazev) {
  // Its name (cut by the kernel) or the file name of its executable, letter case aside.
  if (!Proces.Kratke_Jmeno.empty() && Zkraceny_Nazev(Proces.Kratke_Jmeno) == Zkraceny_Nazev(Nazev))
    return true;
  return !Proces.Jmeno.empty() && Velka_Pismena(Proces.Jmeno) == Velka_Pismena(Nazev);
}

int Ukoncit_Otevreny_Proces(TProces& Proces) {
  if (Proces.Drzeni < 0 || Proces_Skoncil(Proces)) return 3;
  if (pidfd_send_signal(static_cast<int>(Proces.Drzeni), SIGKILL, nullptr, 0) == 0) return 0;
  if (errno == ESRCH) return 3;
  return errno == EPERM ? 4 : 2;
}

bool Proces_Skoncil(const TProces& Proces) {
  if (Proces.Drzeni < 0) return true;
  // A pidfd becomes readable once its process has ended (a zombie has ended).
  pollfd p{static_cast<int>(Proces.Drzeni), POLLIN, 0};
  return ::poll(&p, 1, 0) > 0;
}

}  // namespace platforma
