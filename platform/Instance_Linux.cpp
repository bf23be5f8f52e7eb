// Single-instance mark on Linux: a lock on a file in a folder that only this user can
// enter, held for the life of the process. The kernel drops the lock when the process
// ends, however it ends, so a crashed copy never leaves the name taken; and no other
// user can take a name first, since none can create or lock a file in that folder.
// Beside the lock the holder listens on a socket in the same folder, where later copies
// ask it to come forward; it reads them on the thread of the application object
// through Qt's socket notifiers.

#include "platform/Platforma.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platforma {

namespace {

constexpr int kFronta = 8;                   // waiting connections the kernel keeps
constexpr int kMax_Spojeni = 16;             // connections read at the same time
constexpr int kLimit_Cteni_ms = 2000;        // a peer that sends nothing is dropped then
constexpr int kLimit_Odeslani_ms = 1000;     // see Poslat_Instanci

struct TDrzene {
  int Zamek = -1;                       // the locked file: the mark itself
  int fd = -1;                          // listening socket; -1 when none could be made
  QPointer<QSocketNotifier> Oznamovac;  // lives as long as the application object
};

std::mutex g_mutex;
std::map<std::string, TDrzene> g_drzene;  // names this process holds
std::function<void(const std::string&)> g_prijemce;
int g_spojeni = 0;  // connections being read; touched on the application thread only

// A folder of this user's own: it exists (made here, mode 0700, when missing), is no
// link, belongs to the user, and no one else may enter it. Empty when it is not so.
std::string Overena_Slozka(const std::string& Cesta) {
  if (Cesta.empty() || Cesta.front() != '/') return {};
  if (::mkdir(Cesta.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st {};
  if (::lstat(Cesta.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & 077) != 0)
    return {};
  return Cesta;
}

// Where this user's marks live: "trivasto-<uid>" in the temporary folder ($TMPDIR or
// /tmp), the same for every copy whatever its session; should another user have made
// that folder first, the user's runtime folder ($XDG_RUNTIME_DIR) when it is his own.
// Empty when neither can be had: then no mark is held at all.
std::string Slozka_Instanci() {
  std::string temp = "/tmp";
  if (const char* t = std::getenv("TMPDIR"); t && t[0] == '/') temp = t;
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  std::string slozka = Overena_Slozka(temp + "/trivasto-" + std::to_string(::geteuid()));
  if (slozka.empty()) {
    const char* beh = std::getenv("XDG_RUNTIME_DIR");
    if (beh && !Overena_Slozka(beh).empty()) slozka = Overena_Slozka(std::string(beh) + "/trivasto");
  }
  return slozka;
}

// The name's files in the folder: a digest, so any cp1250 name of any length fits.
std::string Cesta_Instance(const std::string& Slozka, const std::string& Jmeno,
                           const char* Pripona) {
  const QByteArray digest = QCryptographicHash::hash(
      QByteArrayView(Jmeno.data(), static_cast<qsizetype>(Jmeno.size())),
      QCryptographicHash::Sha256);
  return Slozka + "/" + digest.toHex().left(32).toStdString() + Pripona;
}

// The socket address of a path; false when the path does not fit.
bool Adresa(const std::string& Cesta, sockaddr_un& a, socklen_t& Delka) {
  std::memset(&a, 0, sizeof a);
  a.sun_family = AF_UNIX;
  if (Cesta.empty() || Cesta.size() >= sizeof a.sun_path) return false;
  std::memcpy(a.sun_path, Cesta.data(), Cesta.size());
  Delka = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + Cesta.size() + 1);
  return true;
}

// The holder's socket: any file of that name is a leftover of a holder that has ended,
// since the caller holds the lock. -1 when none can be made.
int Naslouchat(const std::string& Cesta) {
  sockaddr_un a;
  socklen_t delka = 0;
  if (!Adresa(Cesta, a, delka)) return -1;
  ::unlink(Cesta.c_str());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), delka) != 0 || ::listen(fd, kFronta) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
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
    if (drzene.Oznamovac || drzene.fd < 0) continue;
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
    const std::string slozka = Slozka_Instanci();
    if (slozka.empty()) return Vysledek_Zabrani::Chyba;
    const std::string soubor = Cesta_Instance(slozka, Jmeno, ".lock");
    const int fd = ::open(soubor.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return Vysledek_Zabrani::Chyba;
    int vysledek;
    while ((vysledek = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (vysledek != 0) {
      const int chyba = errno;
      ::close(fd);
      return chyba == EWOULDBLOCK ? Vysledek_Zabrani::Obsazeno : Vysledek_Zabrani::Chyba;
    }
    // The lock is the mark; without a socket later copies still find the name taken,
    // they only cannot ask this copy to come forward.
    TDrzene& drzene = g_drzene[Jmeno];
    drzene.Zamek = fd;  // kept open until the process ends
    drzene.fd = Naslouchat(Cesta_Instance(slozka, Jmeno, ".sock"));
  }
  Zajistit_Naslouchani();
  return Vysledek_Zabrani::Zabrano;
}

bool Poslat_Instanci(const std::string& Jmeno, const std::string& Zprava) {
  if (Zprava.size() > Max_Zprava_Instance) return false;
  sockaddr_un a;
  socklen_t delka = 0;
  if (!Adresa(Adresa_Instance(Jmeno), a, delka)) return false;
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
  const std::string slozka = Slozka_Instanci();
  return slozka.empty() ? std::string() : Cesta_Instance(slozka, Jmeno, ".sock");
}

}  // namespace platforma
