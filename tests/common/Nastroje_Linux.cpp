/*
 * Runs the machine's programs as direct children of the test, so their end and exit code come from
 * the system and not from files. Nastroj and Spustit_Nastroj both start through Spustit; the first
 * waits for the child, the second hands out the process id that Ukoncit_Nastroj later ends and
 * reaps. Jako_Root first asks the script for the server's socket, then runs the client through
 * Nastroj, or through a shell pipe when the output is wanted.
 */
#include "common/Nastroje.h"
#include "common/Potomek_Linux.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

extern char** environ;

namespace test {

namespace {

pid_t Spustit(const std::vector<std::string>& Argumenty, const std::string& Vstup) {
  std::vector<char*> argv;
  // The pointers borrow the strings of Argumenty, which outlive the posix_spawn call below.
  for (const auto& a : Argumenty) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t akce;
  posix_spawn_file_actions_init(&akce);
  if (!Vstup.empty()) posix_spawn_file_actions_addopen(&akce, 0, Vstup.c_str(), O_RDONLY, 0);
  pid_t pid = 0;
  // posix_spawn does not search PATH, so argv[0] has to be a path; an error comes back as the
  // result, and the callers see it as process id 0.
  const int r = posix_spawn(&pid, argv[0], &akce, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&akce);
  return r == 0 ? pid : 0;
}

}  // namespace

int Nastroj(const std::vector<std::string>& Argumenty, int Limit_s, const std::string& Vstup) {
  if (Argumenty.empty()) return -1;
  const pid_t pid = Spustit(Argumenty, Vstup);
  if (pid == 0) return -1;
  return Pockat_Na_Potomka(pid, Limit_s);
}

int64_t Spustit_Nastroj(const std::vector<std::string>& Argumenty) {
  return Argumenty.empty() ? 0 : Spustit(Argumenty, {});
}

void Ukoncit_Nastroj(int64_t Pid, int Sekund) {
  if (Pid <= 0) return;
  const pid_t p = static_cast<pid_t>(Pid);
  kill(p, SIGTERM);
  for (int i = 0; i < Sekund * 20; ++i) {
    // waitpid reaps a child that has ended; left unreaped it would stay a zombie, for which
    // kill(p, 0) still succeeds. The kill check ends the wait for a process that is already gone.
    if (waitpid(p, nullptr, WNOHANG) == p || kill(p, 0) != 0) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  kill(p, SIGKILL);
  waitpid(p, nullptr, 0);
}

int64_t Id_Procesu() { return getpid(); }

intptr_t Otevrit_Port(bool Naslouchat, int32_t& Port) {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in the zeroed address is 0, so the system picks a free one, which getsockname then
  // reads back.
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  Port = ntohs(a.sin_port);
  if (Naslouchat) {
    listen(s, 8);
    return s;
  }
  close(s);
  return -1;
}

void Zavrit_Port(intptr_t Soket) {
  if (Soket >= 0) close(static_cast<int>(Soket));
}

bool Jako_Root(const std::string& Prikazy, const std::string& Prostredi, std::string* Vysledek) {
  std::string Soket;
  if (FILE* p = popen((Prostredi + " bash " TRIVASTO_ZDROJ "/scripts/mariadb.sh socket").c_str(), "r")) {
    char Radek[512];
    if (fgets(Radek, sizeof Radek, p) != nullptr) Soket = Radek;
    pclose(p);
  }
  while (!Soket.empty() && (Soket.back() == '\n' || Soket.back() == ' ')) Soket.pop_back();
  if (Soket.empty()) return false;
  // The client accepts --no-defaults only as its first option.
  const std::vector<std::string> Klient = {"/usr/bin/mariadb", "--no-defaults", "--protocol=socket",
                                           "--socket=" + Soket, "-uroot", "-N", "-e", Prikazy};
  if (Vysledek == nullptr) return Nastroj(Klient) == 0;
  // What they print, through the shell: each argument quoted as the shell reads it.
  std::string Radek;
  for (const std::string& A : Klient) {
    Radek += " '";
    for (char c : A) Radek += c == '\'' ? std::string("'\\''") : std::string(1, c);
    Radek += "'";
  }
  Vysledek->clear();
  FILE* p = popen(Radek.c_str(), "r");
  if (p == nullptr) return false;
  char Kus[4096];
  for (size_t n; (n = fread(Kus, 1, sizeof Kus, p)) > 0;) Vysledek->append(Kus, n);
  // pclose gives the shell's exit status, which is that of the client, so a failed statement makes
  // this false although Vysledek may hold earlier output.
  return pclose(p) == 0;
}

std::string Cesta_Pro_Nastroj(const std::filesystem::path& Soubor) { return Soubor.string(); }

std::string Host_TLS() { return "127.0.0.1"; }
bool TLS_Overuje_Vydavatele() { return true; }

Duvera_CA::Duvera_CA(const std::filesystem::path& CA) : Nastaveni_(CA.string()) {}
Duvera_CA::~Duvera_CA() = default;

Nenahraditelny_Soubor::Nenahraditelny_Soubor(const std::filesystem::path& Soubor)
    : soubor_(Soubor), drzi_(Nastroj({"/usr/bin/chattr", "+i", Soubor.string()}) == 0) {}

// The flag has to go before the file's folder can be removed, so this object must end before the
// temporary folder does.
Nenahraditelny_Soubor::~Nenahraditelny_Soubor() {
  if (drzi_) Nastroj({"/usr/bin/chattr", "-i", soubor_.string()});
}

}  // namespace test
