// Single-instance mark on Linux: a listening Unix socket in the abstract namespace.
// The kernel frees the name when the process ends, however it ends, so a crashed copy
// never leaves the name taken. The holder reads requests of later copies on the
// thread of the application object through Qt's socket notifiers.

#include "platform/Platforma.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platforma {

namespace {

constexpr int kFronta = 8;                   // waiting connections the kernel keeps
constexpr int kMax_Spojeni = 16;             // connections read at the same time
constexpr int kLimit_Cteni_ms = 2000;        // a peer that sends nothing is dropped then
constexpr int kLimit_Odeslani_ms = 1000;     // see Poslat_Instanci

struct TDrzene {
  int fd = -1;                          // listening socket
  QPointer<QSocketNotifier> Oznamovac;  // lives as long as the application object
};

std::mutex g_mutex;
std::map<std::string, TDrzene> g_drzene;  // names this process holds
std::function<void(const std::string&)> g_prijemce;
int g_spojeni = 0;  // connections being read; touched on the application thread only

// The name's place in the abstract namespace: a digest of the user and the name, so
// any cp1250 name of any length fits, and each user has names of his own, as each
// logon session has on the family's original platform.
socklen_t Adresa(const std::string& Jmeno, sockaddr_un& a) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  QCryptographicHash h(QCryptographicHash::Sha256);
  const std::string uzivatel = std::to_string(::geteuid()) + ":";
  h.addData(QByteArrayView(uzivatel.data(), static_cast<qsizetype>(uzivatel.size())));
  h.addData(QByteArrayView(Jmeno.data(), static_cast<qsizetype>(Jmeno.size())));
  const std::string nazev = "trivasto-instance/" + h.result().toHex().toStdString();
  // sun_path[0] stays zero: the abstract namespace, no file in the file system.
  std::memcpy(a.sun_path + 1, nazev.data(), nazev.size());
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + nazev.size());
}

void Dorucit(const std::string& Zprava) {
  std::function<void(const std::string&)> prijemce;
  {
    std::lock_guard<std::mutex> zamek(g_mutex);
    prijemce = g_prijemce;
  }
  if (prijemce) prijemce(Zprava);  // without a receiver the message is dropped
}

// Reads one accepted connection to its end without ever blocking: the peer's data is
// collected as it comes, bounded in size and time.
void Cist_Spojeni(int fd) {
  struct TSpojeni {
    int fd = -1;
    std::string data;
    bool otevreno = true;
  };
  auto s = std::make_shared<TSpojeni>();
  s->fd = fd;
  ++g_spojeni;
  auto zavrit = [s] {
    if (!s->otevreno) return false;
    s->otevreno = false;
    ::close(s->fd);
    --g_spojeni;
    return true;
  };
  auto kontext = new QObject(QCoreApplication::instance());
  auto oznamovac = new QSocketNotifier(fd, QSocketNotifier::Read, kontext);
  // The application object may end first and take the connection with it.
  QObject::connect(kontext, &QObject::destroyed, [zavrit] { zavrit(); });
  auto konec = [s, kontext, oznamovac, zavrit](bool Dorucit_Zpravu) {
    if (!s->otevreno) return;
    oznamovac->setEnabled(false);
    zavrit();
    kontext->deleteLater();
    if (Dorucit_Zpravu) Dorucit(s->data);
  };
  QObject::connect(oznamovac, &QSocketNotifier::activated, kontext, [s, konec] {
    char buf[1024];
    while (s->otevreno) {
      const ssize_t n = ::recv(s->fd, buf, sizeof buf, MSG_DONTWAIT);
      if (n > 0) {
        s->data.append(buf, static_cast<size_t>(n));
        if (s->data.size() > Max_Zprava_Instance) konec(false);  // too long: dropped
        continue;
      }
      if (n == 0) return konec(true);  // the peer has said all
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) return;  // more comes later
      return konec(false);
    }
  });
  QTimer::singleShot(kLimit_Cteni_ms, kontext, [konec] { konec(false); });
}

void Prijmout_Spojeni(QSocketNotifier* Oznamovac) {
  const int posluchac = static_cast<int>(Oznamovac->socket());
  for (;;) {
    const int fd = ::accept4(posluchac, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno != EAGAIN && errno != EWOULDBLOCK) {
        // No descriptor or memory to be had now: the waiting peer would wake us at
        // once again, so listening pauses for a second instead of spinning.
        Oznamovac->setEnabled(false);
        QTimer::singleShot(1000, Oznamovac, [Oznamovac] { Oznamovac->setEnabled(true); });
      }
      return;
    }
    // Only the same user may ask this copy to come forward.
    ucred peer{};
    socklen_t delka = sizeof peer;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &delka) != 0 || peer.uid != ::geteuid() ||
        g_spojeni >= kMax_Spojeni) {
      ::close(fd);
      continue;
    }
    Cist_Spojeni(fd);
  }
}

// Listens on every held name once an application object runs on this thread.
void Zajistit_Naslouchani() {
  QCoreApplication* aplikace = QCoreApplication::instance();
  if (!aplikace || aplikace->thread() != QThread::currentThread()) return;
  std::lock_guard<std::mutex> zamek(g_mutex);
  for (auto& [jmeno, drzene] : g_drzene) {
    if (drzene.Oznamovac) continue;
    QSocketNotifier* oznamovac = new QSocketNotifier(drzene.fd, QSocketNotifier::Read, aplikace);
    drzene.Oznamovac = oznamovac;
    QObject::connect(oznamovac, &QSocketNotifier::activated, oznamovac,
                     [oznamovac] { Prijmout_Spojeni(oznamovac); });
  }
}

}  // namespace

Vysledek_Zabrani Zabrat_Instanci(const std::string& Jmeno) {
  {
    std::lock_guard<std::mutex> zamek(g_mutex);
    if (g_drzene.count(Jmeno)) return Vysledek_Zabrani::Obsazeno;
    sockaddr_un a;
    const socklen_t delka = Adresa(Jmeno, a);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return Vysledek_Zabrani::Chyba;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), delka) != 0) {
      const int chyba = errno;
      ::close(fd);
      return chyba == EADDRINUSE ? Vysledek_Zabrani::Obsazeno : Vysledek_Zabrani::Chyba;
    }
    if (::listen(fd, kFronta) != 0) {
      ::close(fd);
      return Vysledek_Zabrani::Chyba;
    }
    g_drzene[Jmeno].fd = fd;  // kept open until the process ends
  }
  Zajistit_Naslouchani();
  return Vysledek_Zabrani::Zabrano;
}

bool Poslat_Instanci(const std::string& Jmeno, const std::string& Zprava) {
  if (Zprava.size() > Max_Zprava_Instance) return false;
  sockaddr_un a;
  const socklen_t delka = Adresa(Jmeno, a);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A holder whose queue is full refuses at once rather than making us wait.
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), delka) != 0) {
    ::close(fd);
    return false;
  }
  size_t odeslano = 0;
  while (odeslano < Zprava.size()) {
    const ssize_t n = ::send(fd, Zprava.data() + odeslano, Zprava.size() - odeslano,
                             MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      odeslano += static_cast<size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The holder does not read: after the time-out the request is given up and
      // this copy goes on ending as it would anyway.
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, kLimit_Odeslani_ms) > 0) continue;
    }
    break;
  }
  ::close(fd);  // the holder reads what was sent up to here, then the end
  return odeslano == Zprava.size();
}

void Nastavit_Prijemce_Instance(std::function<void(const std::string& Zprava)> Prijemce) {
  {
    std::lock_guard<std::mutex> zamek(g_mutex);
    g_prijemce = std::move(Prijemce);
  }
  Zajistit_Naslouchani();
}

std::string Adresa_Instance(const std::string& Jmeno) {
  sockaddr_un a;
  const socklen_t delka = Adresa(Jmeno, a);
  return std::string(a.sun_path, delka - offsetof(sockaddr_un, sun_path));
}

}  // namespace platforma
