// Events on Linux: the journal's native protocol on its socket, else a syslog datagram.
// Both are datagrams sent without waiting: a log that does not take one at once (its
// queue full) loses that event, and the watch goes on.

#include "platform/Udalosti_Systemu.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "util/Text.h"

namespace platforma {

std::string Soket_Zurnalu = "/run/systemd/journal/socket";
std::string Soket_Syslogu = "/dev/log";

namespace {

// 0 sent; 1 nobody listens there (no such socket); 2 the socket refused the datagram.
int Poslat(const std::string& Soket, const std::string& Data) {
  sockaddr_un adresa{};
  adresa.sun_family = AF_UNIX;
  if (Soket.empty() || Soket.size() >= sizeof adresa.sun_path) return 1;
  std::memcpy(adresa.sun_path, Soket.data(), Soket.size());
  const int s = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return 2;
  ssize_t n;
  do {
    n = ::sendto(s, Data.data(), Data.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                 reinterpret_cast<const sockaddr*>(&adresa), sizeof adresa);
  } while (n < 0 && errno == EINTR);
  const int chyba = errno;
  ::close(s);
  if (n == static_cast<ssize_t>(Data.size())) return 0;
  return (chyba == ENOENT || chyba == ECONNREFUSED || chyba == ENOTDIR) ? 1 : 2;
}

// syslog's and the journal's number for the level.
int Priorita(Uroven_Udalosti Uroven) {
  switch (Uroven) {
    case Uroven_Udalosti::Chyba: return 3;
    case Uroven_Udalosti::Varovani: return 4;
    default: return 6;
  }
}

// One field of the native protocol. A value holding a line end goes in the binary form
// (the name, a line end, the length as 64 bits little-endian, the value, a line end).
void Pridat_Pole(std::string& Data, const std::string& Nazev, const std::string& Hodnota) {
  if (Hodnota.find('\n') == std::string::npos) {
    Data += Nazev + "=" + Hodnota + "\n";
    return;
  }
  Data += Nazev + "\n";
  uint64_t delka = Hodnota.size();
  for (int i = 0; i < 8; ++i, delka >>= 8) Data += static_cast<char>(delka & 0xFF);
  Data += Hodnota + "\n";
}

}  // namespace

int Zapsat_Udalost_Systemu(const std::string& Identifikator, const TUdalost_Systemu& Udalost) {
  try {
    const std::string ident = Cp1250_Na_Utf8(Identifikator);
    const std::string text = Cp1250_Na_Utf8(Udalost.Text);
    std::string zurnal;
    Pridat_Pole(zurnal, "MESSAGE", text);
    Pridat_Pole(zurnal, "PRIORITY", std::to_string(Priorita(Udalost.Uroven)));
    Pridat_Pole(zurnal, "SYSLOG_IDENTIFIER", ident);
    Pridat_Pole(zurnal, "SYSLOG_PID", std::to_string(::getpid()));
    Pridat_Pole(zurnal, "TRIVASTO_UDALOST", std::to_string(Udalost.Id));
    for (const auto& [Nazev, Hodnota] : Udalost.Pole) Pridat_Pole(zurnal, Nazev, Cp1250_Na_Utf8(Hodnota));
    const int vysledek = Poslat(Soket_Zurnalu, zurnal);
    if (vysledek != 1) return vysledek;

    // No journal: the classic syslog line (RFC 3164 as syslog(3) sends it locally),
    // facility user, the time in local time.
    // The month's English name whatever the locale (Qt sets the user's).
    static const char* const Mesice[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char cas[32] = "";
    const time_t ted = ::time(nullptr);
    tm mistni{};
    if (::localtime_r(&ted, &mistni))
      std::snprintf(cas, sizeof cas, "%s %2d %02d:%02d:%02d", Mesice[mistni.tm_mon % 12],
                    mistni.tm_mday, mistni.tm_hour, mistni.tm_min, mistni.tm_sec);
    std::string radek = "<" + std::to_string(8 + Priorita(Udalost.Uroven)) + ">" + cas + " " +
                        ident + "[" + std::to_string(::getpid()) + "]: " + text;
    for (char& c : radek)
      if (c == '\n' || c == '\r') c = ' ';
    return Poslat(Soket_Syslogu, radek);
  } catch (...) {
    return 2;
  }
}

int Registrovat_Zdroj_Udalosti(const std::string& /*Program*/, std::string& Duvod) {
  // The journal and syslog take any identifier.
  Duvod.clear();
  return 0;
}

}  // namespace platforma
