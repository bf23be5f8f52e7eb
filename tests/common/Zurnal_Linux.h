#pragma once
// A socket standing where the journal or syslog listens, for the tests of the events:
// it receives the datagrams sent to its path, as the real receiver does.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace test {

class Prijemce_Datagramu {
 public:
  explicit Prijemce_Datagramu(const std::filesystem::path& Cesta) {
    s_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    const std::string c = Cesta.string();
    if (s_ < 0 || c.size() >= sizeof a.sun_path) throw std::runtime_error("socket");
    std::memcpy(a.sun_path, c.data(), c.size());
    if (::bind(s_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
  }
  ~Prijemce_Datagramu() { ::close(s_); }
  Prijemce_Datagramu(const Prijemce_Datagramu&) = delete;
  Prijemce_Datagramu& operator=(const Prijemce_Datagramu&) = delete;

  // The datagrams that have arrived since the last call (sending is done by the time the
  // sender's call returns).
  std::vector<std::string> Prijate() {
    std::vector<std::string> v;
    std::string b(1 << 16, '\0');
    for (ssize_t n; (n = ::recv(s_, b.data(), b.size(), MSG_DONTWAIT)) >= 0;) v.push_back(b.substr(0, n));
    return v;
  }

 private:
  int s_ = -1;
};

// The fields of a datagram of the journal's native protocol: NAME=value lines, and the
// binary form (NAME, line end, 64-bit little-endian length, value, line end). A
// malformed datagram gives the field "!" with what was left.
inline std::map<std::string, std::string> Pole_Zurnalu(const std::string& D) {
  std::map<std::string, std::string> Pole;
  size_t i = 0;
  while (i < D.size()) {
    const size_t konec = D.find('\n', i);
    if (konec == std::string::npos) return {{"!", D.substr(i)}};
    const std::string radek = D.substr(i, konec - i);
    const size_t rovno = radek.find('=');
    if (rovno != std::string::npos) {
      Pole[radek.substr(0, rovno)] = radek.substr(rovno + 1);
      i = konec + 1;
      continue;
    }
    if (konec + 9 > D.size()) return {{"!", D.substr(i)}};
    uint64_t delka = 0;
    for (int k = 7; k >= 0; --k) delka = delka << 8 | static_cast<unsigned char>(D[konec + 1 + k]);
    const size_t od = konec + 9;
    if (od + delka + 1 > D.size() || D[od + delka] != '\n') return {{"!", D.substr(i)}};
    Pole[radek] = D.substr(od, delka);
    i = od + delka + 1;
  }
  return Pole;
}

}  // namespace test
