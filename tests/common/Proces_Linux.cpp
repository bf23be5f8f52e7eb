/*
 * Starts a program with posix_spawn, its three standard streams redirected to files, and polls for
 * its end until a deadline. Spustit_Program hands the new pid to Pockat_Na_Potomka, which also
 * reaps the child. The child inherits the current environment, so a TMPDIR set by
 * Nastavit_Docasnou_Slozku reaches programs started afterwards.
 */
#include "common/Proces.h"
#include "common/Potomek_Linux.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

extern char** environ;

namespace test {

int Pockat_Na_Potomka(pid_t Pid, int Limit_s) {
  const auto konec = std::chrono::steady_clock::now() + std::chrono::seconds(Limit_s);
  int stav = 0;
  // With WNOHANG a result of 0 means the child is still running; the steady clock keeps the limit
  // independent of changes to the system time.
  while (waitpid(Pid, &stav, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > konec) {
      kill(Pid, SIGKILL);
      // Reaps the killed child, which would otherwise stay behind as a zombie.
      waitpid(Pid, &stav, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(stav) ? WEXITSTATUS(stav) : -1;
}

int Spustit_Program(const std::vector<std::string>& Argumenty, const std::filesystem::path& Adresar,
                    const std::filesystem::path& Vystup, const std::filesystem::path& Chyby,
                    int Limit_s, const std::filesystem::path& Vstup) {
  if (Argumenty.empty()) return -1;
  std::vector<char*> argv;
  for (const auto& a : Argumenty) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t akce;
  posix_spawn_file_actions_init(&akce);
  posix_spawn_file_actions_addopen(&akce, 0, Vstup.empty() ? "/dev/null" : Vstup.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&akce, 1, Vystup.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&akce, 2, Chyby.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so relative stream paths are resolved in the
  // parent's folder, before the child changes to Adresar.
  posix_spawn_file_actions_addchdir_np(&akce, Adresar.c_str());
  pid_t pid = 0;
  const int r = posix_spawn(&pid, argv[0], &akce, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&akce);
  if (r != 0) return -1;
  return Pockat_Na_Potomka(pid, Limit_s);
}

void Nastavit_Docasnou_Slozku(const std::filesystem::path& Slozka) {
  // Captured once, on the first call and before any change below; nullopt keeps an unset variable
  // apart from an empty one.
  static const std::optional<std::string> puvodni = [] {
    const char* p = std::getenv("TMPDIR");
    return p != nullptr ? std::optional<std::string>(p) : std::nullopt;
  }();
  if (!Slozka.empty())
    setenv("TMPDIR", Slozka.c_str(), 1);
  else if (puvodni)
    setenv("TMPDIR", puvodni->c_str(), 1);
  else
    unsetenv("TMPDIR");
}

int64_t Id_Tohoto_Procesu() { return static_cast<int64_t>(::getpid()); }

}  // namespace test
