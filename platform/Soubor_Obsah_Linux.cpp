#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "platform/Soubor_Obsah.h"
#include "util/Text.h"

namespace {

// How long a reader or a change waits for another process's change of the same file.
// A change holds the lock for milliseconds; a lock held longer than this is taken to
// be held by something that will not let go.
constexpr int kCekani_Na_Zamek_Ms = 5000;

// Links followed from the path given to the file itself, as the kernel allows.
constexpr int kMax_Odkazu = 40;

std::string Slozka(const std::string& Cesta) {
  const size_t p = Cesta.rfind('/');
  if (p == std::string::npos) return ".";
  return p == 0 ? "/" : Cesta.substr(0, p);
}

std::string Jmeno(const std::string& Cesta) {
  const size_t p = Cesta.rfind('/');
  return p == std::string::npos ? Cesta : Cesta.substr(p + 1);
}

// Takes the flock of the descriptor (LOCK_SH or LOCK_EX), waiting a few seconds at
// most. False when it stays taken.
bool Zamknout(int fd, int Druh) {
  for (int cekano = 0;; cekano += 10) {
    if (::flock(fd, Druh | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (cekano >= kCekani_Na_Zamek_Ms) return false;
    ::usleep(10000);
  }
}

// The path of the file a (UTF-8) path finally names: symbolic links of its last part
// are followed, also to a target that does not exist yet. Empty for a loop of links.
std::string Konecny_Cil(std::string Cesta) {
  for (int i = 0; i < kMax_Odkazu; ++i) {
    struct stat st {};
    if (::lstat(Cesta.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return Cesta;
    char cil[PATH_MAX];
    const ssize_t n = ::readlink(Cesta.c_str(), cil, sizeof cil - 1);
    if (n <= 0) return {};
    const std::string odkaz(cil, static_cast<size_t>(n));
    Cesta = odkaz.front() == '/' ? odkaz : Slozka(Cesta) + "/" + odkaz;
  }
  return {};
}

int Precist_Vse(int fd, size_t Max, std::string& Obsah, int64_t& Velikost) {
  Obsah.clear();
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return 2;
  Velikost = st.st_size;
  const size_t chci =
      static_cast<uint64_t>(st.st_size) < Max ? static_cast<size_t>(st.st_size) : Max;
  Obsah.resize(chci);
  size_t mam = 0;
  while (mam < chci) {
    const ssize_t n = ::pread(fd, Obsah.data() + mam, chci - mam, static_cast<off_t>(mam));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      Obsah.clear();
      return 2;
    }
    if (n == 0) break;
    mam += static_cast<size_t>(n);
  }
  Obsah.resize(mam);
  return 0;
}

int Precist(const std::string& Cesta, size_t Max, std::string& Obsah, int64_t& Velikost,
            bool Se_Zamkem) {
  Obsah.clear();
  Velikost = 0;
  const int fd =
      ::open(Cp1250_Na_Utf8(Cesta).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? 1 : 2;
  // A change that replaces the file leaves this descriptor on the old, whole content;
  // only a change in place must be waited for.
  struct stat st {};
  if (Se_Zamkem && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) Zamknout(fd, LOCK_SH);
  const int r = Precist_Vse(fd, Max, Obsah, Velikost);
  ::close(fd);
  return r;
}

bool Zapsat_Na_Pozici(int fd, const std::string& Data) {
  size_t hotovo = 0;
  while (hotovo < Data.size()) {
    const ssize_t n = ::pwrite(fd, Data.data() + hotovo, Data.size() - hotovo,
                               static_cast<off_t>(hotovo));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    hotovo += static_cast<size_t>(n);
  }
  return true;
}

// Rewrites the locked file in place. The room for the whole new content is reserved
// first, so a full disk or a file-size limit refuses the change before a byte of the
// old content is overwritten.
bool Prepsat_Na_Miste(int fd, const std::string& Stary, const std::string& Novy) {
  if (Novy.size() > Stary.size()) {
    const int e = ::posix_fallocate(fd, 0, static_cast<off_t>(Novy.size()));
    if (e != 0) {
      ::ftruncate(fd, static_cast<off_t>(Stary.size()));  // whatever was reserved goes
      return false;
    }
  }
  if (!Zapsat_Na_Pozici(fd, Novy) || ::ftruncate(fd, static_cast<off_t>(Novy.size())) != 0) {
    // The disk refused a block it had promised (a copy-on-write file system): put the
    // old content back as far as it goes.
    Zapsat_Na_Pozici(fd, Stary);
    ::ftruncate(fd, static_cast<off_t>(Stary.size()));
    ::fsync(fd);
    return false;
  }
  return ::fsync(fd) == 0;
}

void Zapsat_Slozku_Na_Disk(const std::string& Slozka_Cesta) {
  const int d = ::open(Slozka_Cesta.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d >= 0) {
    ::fsync(d);
    ::close(d);
  }
}

// The mode a new file gets from open(..., 0666): the process's umask applied. Read from
// /proc, since asking umask() itself changes it for a moment.
mode_t Prava_Noveho() {
  mode_t maska = 022;
  if (FILE* f = std::fopen("/proc/self/status", "re")) {
    char radek[256];
    unsigned m = 0;
    while (std::fgets(radek, sizeof radek, f) != nullptr)
      if (std::sscanf(radek, "Umask: %o", &m) == 1) maska = static_cast<mode_t>(m & 0777);
    std::fclose(f);
  }
  return 0666 & ~maska;
}

// Writes the content to a new temporary file beside Cil, flushed to disk, with the
// given owner and mode (Puvodni null: a new file's defaults). Its name comes back in
// Docasny. 0 done; 1 no temporary file can be made there or its content does not fit
// (nothing is left behind); 2 the owner cannot be kept (nothing is left behind).
int Docasna_Kopie(const std::string& Cil, const std::string& Obsah, const struct stat* Puvodni,
                  std::string& Docasny) {
  std::random_device nahoda;
  int fd = -1;
  for (int pokus = 0; pokus < 20 && fd < 0; ++pokus) {
    Docasny = Slozka(Cil) + "/." + Jmeno(Cil) + "." + std::to_string(nahoda() % 1000000000u) +
              ".tmp";
    // The content may hold passwords: nobody but the owner may open the file until it
    // has its final owner and mode, whatever those let others do.
    fd = ::open(Docasny.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return 1;
  int r = Zapsat_Cely_Obsah(fd, Obsah) ? 0 : 1;
  // Owner first: changing it may clear set-id bits that the mode then restores. A new
  // file gets what any other file the program makes gets.
  if (r == 0 && Puvodni && ::fchown(fd, Puvodni->st_uid, Puvodni->st_gid) != 0) r = 2;
  if (r == 0 && ::fchmod(fd, Puvodni ? Puvodni->st_mode & 07777 : Prava_Noveho()) != 0) r = 1;
  if (r == 0 && ::fsync(fd) != 0) r = 1;
  if (::close(fd) != 0 && r == 0) r = 1;
  if (r != 0) ::unlink(Docasny.c_str());
  return r;
}

// A missing file is made whole at once: its content is written beside it and linked
// to its name only if that name is still free. 0 made; 1 failed; 2 the name was taken
// meanwhile.
int Vytvorit_Cely(const std::string& Cil, const std::string& Obsah) {
  std::string docasny;
  if (Docasna_Kopie(Cil, Obsah, nullptr, docasny) != 0) return 1;
  int r = 0;
  if (::renameat2(AT_FDCWD, docasny.c_str(), AT_FDCWD, Cil.c_str(), RENAME_NOREPLACE) != 0) {
    if (errno == EEXIST) {
      r = 2;
    } else if (errno == EINVAL || errno == ENOSYS) {
      // A file system without RENAME_NOREPLACE: a hard link is refused as well when
      // the name is taken.
      if (::link(docasny.c_str(), Cil.c_str()) != 0) r = errno == EEXIST ? 2 : 1;
    } else {
      r = 1;
    }
    ::unlink(docasny.c_str());
  }
  if (r == 0) Zapsat_Slozku_Na_Disk(Slozka(Cil));
  return r;
}

}  // namespace

bool Zapsat_Cely_Obsah(int fd, const char* Data, size_t Delka) {
  size_t hotovo = 0;
  while (hotovo < Delka) {
    const ssize_t n = ::write(fd, Data + hotovo, Delka - hotovo);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    hotovo += static_cast<size_t>(n);
  }
  return true;
}

int Precist_Zacatek_Souboru(const std::string& Cesta, size_t Max, std::string& Obsah,
                            int64_t& Velikost) {
  return Precist(Cesta, Max, Obsah, Velikost, false);
}

int Precist_Upravovany_Soubor(const std::string& Cesta, size_t Max, std::string& Obsah,
                              int64_t& Velikost) {
  return Precist(Cesta, Max, Obsah, Velikost, true);
}

bool Upravit_Obsah_Souboru(const std::string& Cesta, size_t Max, TFunkce_Upravy Uprava,
                           void* Data) {
  const std::string cil = Konecny_Cil(Cp1250_Na_Utf8(Cesta));
  if (cil.empty()) return false;
  std::string obsah, nove;
  // Each round opens the file as its name now gives it; a round ends early when another
  // process replaced the file before the lock was ours.
  for (int kolo = 0; kolo < 100; ++kolo) {
    bool jen_cist = false;
    int fd = ::open(cil.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM || errno == ETXTBSY)) {
      // Not ours to write; a change that changes nothing still succeeds.
      jen_cist = true;
      fd = ::open(cil.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    }
    if (fd < 0) {
      if (errno != ENOENT) return false;
      const TUprava u = Zavolat_Upravu(Uprava, Data, std::string(), nove);
      if (u != TUprava::Zapsat) return u == TUprava::Beze_Zmeny;
      const int r = Vytvorit_Cely(cil, nove);
      if (r == 2) continue;  // made by another process meanwhile: change that one
      return r == 0;
    }

    struct stat st {};
    struct stat podle_jmena {};
    int64_t velikost = 0;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        !Zamknout(fd, jen_cist ? LOCK_SH : LOCK_EX)) {
      ::close(fd);
      return false;
    }
    if (::lstat(cil.c_str(), &podle_jmena) != 0 || podle_jmena.st_ino != st.st_ino ||
        podle_jmena.st_dev != st.st_dev) {
      ::close(fd);
      continue;
    }
    if (static_cast<uint64_t>(st.st_size) > Max || Precist_Vse(fd, Max, obsah, velikost) != 0 ||
        ::fstat(fd, &st) != 0) {
      ::close(fd);
      return false;
    }
    const TUprava u = Zavolat_Upravu(Uprava, Data, obsah, nove);
    // A file nobody may write is read-only, also to a user whom the system would let
    // write it anyway.
    if (u != TUprava::Zapsat || jen_cist || (st.st_mode & 0222) == 0) {
      ::close(fd);
      return u == TUprava::Beze_Zmeny;
    }

    bool ok = false;
    std::string docasny;
    const int kopie = st.st_nlink > 1 ? 1 : Docasna_Kopie(cil, nove, &st, docasny);
    if (kopie == 0) {
      ok = ::rename(docasny.c_str(), cil.c_str()) == 0;
      if (ok)
        Zapsat_Slozku_Na_Disk(Slozka(cil));
      else
        ::unlink(docasny.c_str());
    } else {
      // Several names share the file, no whole copy fits beside it, or the copy would
      // belong to another owner: the file itself takes the new content.
      ok = Prepsat_Na_Miste(fd, obsah, nove);
    }
    ::close(fd);  // releases the lock; processes waiting for it find the new content
    return ok;
  }
  return false;
}
