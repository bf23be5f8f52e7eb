// Starting and ending processes on Linux.

#include "platform/Platforma.h"
#include "platform/Prikaz.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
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
                      bool Na_Pozadi, std::string* Duvod) {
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
                                             environ)
                               : ENOMEM;
  posix_spawnattr_destroy(&atributy);
  posix_spawn_file_actions_destroy(&akce);
  if (chyba != 0 || pid <= 0) return Selhalo(chyba != 0 ? chyba : ECHILD);
  return pid;
}

}  // namespace

int64_t Spustit_Proces(const std::string& Program, const std::vector<std::string>& Argumenty,
                       bool Na_Pozadi, std::string* Duvod) {
  const pid_t pid = Spustit_Potomka(Program, Argumenty, Na_Pozadi, Duvod);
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

namespace {

// The kernel keeps 15 characters of a process name.
constexpr size_t kDelka_Nazvu = 15;

std::string Zkraceny_Nazev(const std::string& Nazev) {
  return Velka_Pismena(Nazev.substr(0, kDelka_Nazvu));
}

bool Precist_Radek(const std::string& Soubor, std::string& Text) {
  const int fd = ::open(Soubor.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buf[256];
  const ssize_t n = ::read(fd, buf, sizeof buf);
  ::close(fd);
  if (n <= 0) return false;
  Text.assign(buf, static_cast<size_t>(n));
  while (!Text.empty() && (Text.back() == '\n' || Text.back() == '\0')) Text.pop_back();
  return true;
}

// The process runs the expected program: its name (cut by the kernel) or the file name
// of its executable matches, letter case aside.
bool Je_Ocekavany(pid_t pid, const std::string& Ocekavany_Nazev) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::string nazev;
  if (Precist_Radek(proc + "/comm", nazev) &&
      Zkraceny_Nazev(Utf8_Na_Cp1250(nazev)) == Zkraceny_Nazev(Ocekavany_Nazev))
    return true;
  char cil[4096];
  const ssize_t n = ::readlink((proc + "/exe").c_str(), cil, sizeof cil - 1);
  if (n <= 0) return false;
  std::string spustitelny(cil, static_cast<size_t>(n));
  const std::string smazano = " (deleted)";  // the file was replaced while running
  if (spustitelny.size() > smazano.size() &&
      spustitelny.compare(spustitelny.size() - smazano.size(), smazano.size(), smazano) == 0)
    spustitelny.resize(spustitelny.size() - smazano.size());
  const size_t lomitko = spustitelny.rfind('/');
  if (lomitko != std::string::npos) spustitelny.erase(0, lomitko + 1);
  return Velka_Pismena(Utf8_Na_Cp1250(spustitelny)) == Velka_Pismena(Ocekavany_Nazev);
}

}  // namespace

int Ukoncit_Proces(int64_t Pid, const std::string& Ocekavany_Nazev) {
  if (Pid <= 0 || Pid > INT32_MAX) return 3;
  const pid_t pid = static_cast<pid_t>(Pid);
  // The pidfd pins this very process: should it end and its id go to another program
  // meanwhile, the signal below fails instead of hitting the newcomer.
  const int pidfd = pidfd_open(pid, 0);
  if (pidfd < 0) return (errno == ESRCH || errno == EPERM || errno == EACCES) ? 3 : 1;
  int vysledek = 0;
  if (!Je_Ocekavany(pid, Ocekavany_Nazev)) {
    vysledek = 3;
  } else if (pidfd_send_signal(pidfd, 0, nullptr, 0) != 0) {
    // The name read above belonged to the process the pidfd holds only while it lives.
    vysledek = 3;
  } else if (pidfd_send_signal(pidfd, SIGKILL, nullptr, 0) != 0) {
    vysledek = (errno == EPERM || errno == ESRCH) ? 3 : 2;  // no access, or gone meanwhile
  }
  ::close(pidfd);
  return vysledek;
}

}  // namespace platforma
