// Standard error that never holds the program up, and the test whether an X display
// answers at all.

#include "platform/Platforma.h"

#include <cstdio>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <string>

namespace platforma {

namespace {

// How standard error is written without waiting. The descriptor's own flags are shared
// with every process that holds it (the shell, the terminal), so they stay untouched:
// a pipe or terminal is opened anew, non-blocking, through /proc.
struct TChybovy_Vystup {
  int fd = -1;           // where the lines go; -1: nowhere
  bool Soket = false;    // written with send() and its per-call flags
  bool Ceka = false;     // a regular file: its writes do not wait on a reader
};

TChybovy_Vystup Otevrit_Chybovy_Vystup() {
  TChybovy_Vystup v;
  struct stat st {};
  if (::fstat(STDERR_FILENO, &st) != 0) return v;  // closed: the lines go nowhere
  if (S_ISREG(st.st_mode)) {
    // Opened anew, a file would be written from its start over what stands there.
    v.fd = STDERR_FILENO;
    v.Ceka = true;
  } else if (S_ISSOCK(st.st_mode)) {
    v.fd = STDERR_FILENO;
    v.Soket = true;
  } else {
    // A pipe without a reader refuses the opening (ENXIO): nobody would read the lines.
    v.fd = ::open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  }
  return v;
}

// A cut line must still be valid UTF-8: the cut moves back to the start of a character.
size_t Hranice_Znaku(const std::string& Text, size_t Pozice) {
  while (Pozice > 0 && (static_cast<unsigned char>(Text[Pozice]) & 0xC0) == 0x80) --Pozice;
  return Pozice;
}

}  // namespace

void Zapsat_Chybovy_Vystup(const std::string& Radek) {
  static std::mutex mutex;
  std::lock_guard<std::mutex> zamek(mutex);
  static const TChybovy_Vystup v = Otevrit_Chybovy_Vystup();
  if (v.fd < 0 || Radek.empty()) return;
  // A pipe takes up to PIPE_BUF bytes whole or not at all; longer lines are cut to it, so
  // a line never stands half-written with the next one glued to it.
  std::string text = Radek;
  if (text.size() > PIPE_BUF) {
    text.resize(Hranice_Znaku(text, PIPE_BUF - 1));
    text += '\n';
  }
  if (v.Soket) {
    while (::send(v.fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL) < 0 &&
           errno == EINTR) {
    }
    return;
  }
  size_t zapsano = 0;
  while (zapsano < text.size()) {
    const ssize_t n = ::write(v.fd, text.data() + zapsano, text.size() - zapsano);
    if (n > 0) {
      zapsano += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // No room now (EAGAIN), no reader (EPIPE), a full disk: the rest is dropped.
    break;
  }
  if (!v.Ceka && zapsano > 0 && zapsano < text.size()) {
    // A terminal took only a part: the line is at least ended, if there is room.
    while (::write(v.fd, "\n", 1) < 0 && errno == EINTR) {
    }
  }
}

void Zapsat_Na_Vystup(int Proud, const std::string& Utf8) {
  std::fwrite(Utf8.data(), 1, Utf8.size(), Proud == 2 ? stderr : stdout);
}

void Pripravit_Standardni_Proudy() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // open() takes the lowest free number, which is this one.
    if (::fcntl(fd, F_GETFD) == -1 && errno == EBADF)
      ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
  }
  // SIGPIPE would end the process at the first line written to a closed pipe; ignored,
  // the write gives EPIPE. Started programs get the default back (see Spustit_Proces).
  std::signal(SIGPIPE, SIG_IGN);
}

namespace {

using THodiny = std::chrono::steady_clock;

int Zbyva_ms(THodiny::time_point Konec) {
  const auto zbyva =
      std::chrono::duration_cast<std::chrono::milliseconds>(Konec - THodiny::now()).count();
  return zbyva > 0 ? static_cast<int>(zbyva) : 0;
}

// Waits for the descriptor until the deadline; false when it passed first.
bool Cekat(int fd, short Udalosti, THodiny::time_point Konec) {
  for (;;) {
    pollfd p{fd, Udalosti, 0};
    const int n = ::poll(&p, 1, Zbyva_ms(Konec));
    if (n > 0) return true;
    if (n == 0) return false;
    if (errno != EINTR) return false;
  }
}

// A non-blocking connection to the address, made within the deadline; -1 when none.
int Pripojit(const sockaddr* Adresa, socklen_t Delka, THodiny::time_point Konec) {
  const int fd = ::socket(Adresa->sa_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::connect(fd, Adresa, Delka) == 0) return fd;
  if (errno == EINPROGRESS && Cekat(fd, POLLOUT, Konec)) {
    int chyba = 0;
    socklen_t d = sizeof chyba;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &chyba, &d) == 0 && chyba == 0) return fd;
  }
  ::close(fd);
  return -1;
}

// The X server's first answer to a connection set-up: any answer (also a refusal for
// want of authorisation) shows that the display is alive.
bool Odpovida(int fd, THodiny::time_point Konec) {
  // Byte order 'l', protocol 11.0, no authorisation.
  const unsigned char pozadavek[12] = {'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (::send(fd, pozadavek, sizeof pozadavek, MSG_NOSIGNAL) != sizeof pozadavek) return false;
  if (!Cekat(fd, POLLIN, Konec)) return false;
  unsigned char odpoved = 0;
  return ::recv(fd, &odpoved, 1, MSG_DONTWAIT) == 1;
}

}  // namespace

bool Displej_Odpovida(int Limit_ms) {
  const char* promenna = std::getenv("DISPLAY");
  if (!promenna || !*promenna) return false;
  const auto konec = THodiny::now() + std::chrono::milliseconds(Limit_ms);
  // [protocol/][host]:display[.screen]
  std::string displej = promenna;
  std::string protokol;
  if (const size_t lomitko = displej.find('/');
      lomitko != std::string::npos && lomitko < displej.rfind(':')) {
    protokol = displej.substr(0, lomitko);
    displej.erase(0, lomitko + 1);
  }
  const size_t dvojtecka = displej.rfind(':');
  if (dvojtecka == std::string::npos) return true;  // not a name this check reads
  std::string hostitel = displej.substr(0, dvojtecka);
  const std::string cislo_text = displej.substr(dvojtecka + 1, displej.find('.', dvojtecka) -
                                                                   dvojtecka - 1);
  if (cislo_text.empty() || cislo_text.size() > 5 ||
      cislo_text.find_first_not_of("0123456789") != std::string::npos)
    return true;
  const int cislo = std::atoi(cislo_text.c_str());
  if (!hostitel.empty() && hostitel.back() == ':') return true;  // DECnet: left to the toolkit

  int fd = -1;
  if (hostitel.empty() || hostitel == "unix" || protokol == "unix") {
    // The local server: its abstract socket first, then the file, as the X library tries.
    const std::string cesta = "/tmp/.X11-unix/X" + std::to_string(cislo);
    for (const bool abstraktni : {true, false}) {
      sockaddr_un a{};
      a.sun_family = AF_UNIX;
      std::memcpy(a.sun_path + (abstraktni ? 1 : 0), cesta.data(), cesta.size());
      const socklen_t delka = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) +
                                                     cesta.size() + (abstraktni ? 1 : 0));
      fd = Pripojit(reinterpret_cast<sockaddr*>(&a), delka, konec);
      if (fd >= 0) break;
    }
  } else {
    if (hostitel.size() > 2 && hostitel.front() == '[' && hostitel.back() == ']')
      hostitel = hostitel.substr(1, hostitel.size() - 2);
    addrinfo napoveda{};
    napoveda.ai_socktype = SOCK_STREAM;
    addrinfo* adresy = nullptr;
    const std::string port = std::to_string(6000 + cislo);
    if (::getaddrinfo(hostitel.c_str(), port.c_str(), &napoveda, &adresy) != 0) return false;
    for (addrinfo* a = adresy; a && fd < 0; a = a->ai_next)
      fd = Pripojit(a->ai_addr, a->ai_addrlen, konec);
    ::freeaddrinfo(adresy);
  }
  if (fd < 0) return false;
  const bool odpovida = Odpovida(fd, konec);
  ::close(fd);
  return odpovida;
}

bool Precist_Radek_Vstupu(std::string& Utf8, bool Bez_Ozveny) {
  Utf8.clear();
  termios puvodni{};
  const bool terminal = Bez_Ozveny && ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &puvodni) == 0;
  if (terminal) {
    termios tichy = puvodni;
    tichy.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tichy.c_lflag |= ECHONL;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &tichy);
  }
  bool neco = false;
  for (int c; (c = std::fgetc(stdin)) != EOF;) {
    neco = true;
    if (c == '\n') break;
    if (Utf8.size() < 4096) Utf8 += static_cast<char>(c);
  }
  if (terminal) ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &puvodni);
  if (!Utf8.empty() && Utf8.back() == '\r') Utf8.pop_back();
  return neco;
}

}  // namespace platforma
