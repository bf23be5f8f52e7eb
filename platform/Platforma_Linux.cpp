// Files, directories and system queries on Linux.

#include "platform/Platforma.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <new>

#include "util/Text.h"

namespace platforma {

TPolozka Zjistit_Polozku(const std::string& Cesta) {
  TPolozka p;
  if (Cesta.empty()) return p;
  struct stat st {};
  if (::stat(Cp1250_Na_Utf8(Cesta).c_str(), &st) != 0) {
    // A missing entry, a dangling link or a file used as a directory is simply absent;
    // anything else (no search right, a link loop) means the entry could not be read.
    p.Druh = (errno == ENOENT || errno == ENOTDIR || errno == ENAMETOOLONG)
                 ? Druh_Polozky::Chybi
                 : Druh_Polozky::Nepristupna;
    return p;
  }
  if (S_ISDIR(st.st_mode)) {
    p.Druh = Druh_Polozky::Adresar;
  } else {
    p.Druh = Druh_Polozky::Soubor;
    p.Velikost = static_cast<int64_t>(st.st_size);
  }
  return p;
}

int Precist_Soubor(const std::string& Cesta, std::string& Obsah) {
  try {
    const int fd = ::open(Cp1250_Na_Utf8(Cesta).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 1;
    std::string data;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {  // a directory is no file to open
      ::close(fd);
      return 1;
    }
    if (st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
    // Read to the end rather than trusting the size: the file may grow meanwhile and
    // some files report no size at all.
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        ::close(fd);
        return 2;
      }
      data.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    Obsah = std::move(data);
    return 0;
  } catch (...) {  // no memory for the content
    return 3;
  }
}

bool Vytvorit_Adresar(const std::string& Cesta) {
  const std::string c = Cp1250_Na_Utf8(Cesta);
  if (::mkdir(c.c_str(), 0777) == 0) return true;
  struct stat st {};
  return errno == EEXIST && ::stat(c.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string Cesta_Spustitelneho_Souboru() {
  std::string buf(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
  if (n <= 0 || static_cast<size_t>(n) >= buf.size()) return {};
  buf.resize(static_cast<size_t>(n));
  return Utf8_Na_Cp1250(buf);
}

std::string Promenna_Prostredi(const char* Jmeno) {
  const char* v = std::getenv(Jmeno);
  return v ? Utf8_Na_Cp1250(v) : std::string();
}

std::string Jmeno_Prihlaseneho_Uzivatele() {
  long velikost = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  if (velikost <= 0) velikost = 16384;
  std::string buf(static_cast<size_t>(velikost), '\0');
  struct passwd pw {};
  struct passwd* vysledek = nullptr;
  if (::getpwuid_r(::geteuid(), &pw, buf.data(), buf.size(), &vysledek) != 0 || !vysledek ||
      !vysledek->pw_name)
    return {};
  return Utf8_Na_Cp1250(vysledek->pw_name);
}

int64_t Id_Tohoto_Procesu() { return ::getpid(); }

std::string Jmeno_Hostitele() {
  char buf[256] = {};
  if (::gethostname(buf, sizeof buf - 1) != 0) return {};
  return Utf8_Na_Cp1250(buf);
}

std::vector<std::string> IPv4_Adresy_Hostitele() {
  std::vector<std::string> adresy;
  char jmeno[256] = {};
  if (::gethostname(jmeno, sizeof jmeno - 1) != 0) return adresy;
  addrinfo napoveda{};
  napoveda.ai_family = AF_INET;
  napoveda.ai_socktype = SOCK_STREAM;  // one entry per address, not per socket type
  addrinfo* seznam = nullptr;
  // The host's own name comes from /etc/hosts or the local resolver; a resolver that
  // does not answer ends the call after its own configured time-out (resolv.conf),
  // and the result is then empty.
  if (::getaddrinfo(jmeno, nullptr, &napoveda, &seznam) != 0) return adresy;
  for (addrinfo* a = seznam; a; a = a->ai_next) {
    if (a->ai_family != AF_INET || !a->ai_addr) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    if (::inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text)) adresy.emplace_back(text);
  }
  ::freeaddrinfo(seznam);
  return adresy;
}

bool Je_IP_Adresa(const std::string& Text) {
  if (Text.empty() || Text.size() >= INET6_ADDRSTRLEN || Text.find('\0') != std::string::npos)
    return false;
  unsigned char adresa[sizeof(in6_addr)];
  return ::inet_pton(AF_INET, Text.c_str(), adresa) == 1 ||
         ::inet_pton(AF_INET6, Text.c_str(), adresa) == 1;
}

}  // namespace platforma
