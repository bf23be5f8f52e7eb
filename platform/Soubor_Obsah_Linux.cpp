#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <random>

#include "platform/Soubor_Obsah.h"
#include "util/Text.h"

namespace {

std::string Slozka(const std::string& Cesta) {
  const size_t p = Cesta.rfind('/');
  if (p == std::string::npos) return ".";
  return p == 0 ? "/" : Cesta.substr(0, p);
}

// In place, for a folder where no temporary file can be made. Not proof against a
// crash in the middle, but the only way to keep such a file up to date.
bool Prepsat_Na_Miste(const std::string& Cesta, const std::string& Obsah) {
  const int fd = ::open(Cesta.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666);
  if (fd < 0) return false;
  bool ok = Zapsat_Cely_Obsah(fd, Obsah) &&
            ::ftruncate(fd, static_cast<off_t>(Obsah.size())) == 0 && ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  return ok;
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
  Obsah.clear();
  Velikost = 0;
  const int fd =
      ::open(Cp1250_Na_Utf8(Cesta).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? 1 : 2;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 2;
  }
  Velikost = st.st_size;
  const size_t chci =
      static_cast<uint64_t>(st.st_size) < Max ? static_cast<size_t>(st.st_size) : Max;
  Obsah.resize(chci);
  size_t mam = 0;
  while (mam < chci) {
    const ssize_t n = ::read(fd, Obsah.data() + mam, chci - mam);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      Obsah.clear();
      return 2;
    }
    if (n == 0) break;
    mam += static_cast<size_t>(n);
  }
  Obsah.resize(mam);
  ::close(fd);
  return 0;
}

bool Nahradit_Obsah_Souboru(const std::string& Cesta, const std::string& Obsah) {
  std::string cil = Cp1250_Na_Utf8(Cesta);
  struct stat puvodni {};
  bool existuje = ::stat(cil.c_str(), &puvodni) == 0;
  if (existuje && !S_ISREG(puvodni.st_mode)) return false;
  struct stat odkaz {};
  if (existuje && ::lstat(cil.c_str(), &odkaz) == 0 && S_ISLNK(odkaz.st_mode)) {
    char skutecna[PATH_MAX];
    if (::realpath(cil.c_str(), skutecna) == nullptr) return false;
    cil = skutecna;
  }

  const std::string slozka = Slozka(cil);
  const std::string jmeno =
      cil.substr(cil.rfind('/') == std::string::npos ? 0 : cil.rfind('/') + 1);
  std::random_device nahoda;
  std::string docasny;
  int fd = -1;
  for (int pokus = 0; pokus < 20 && fd < 0; ++pokus) {
    docasny = slozka + "/." + jmeno + "." + std::to_string(nahoda() % 1000000000u) + ".tmp";
    // 0666 under the umask for a new file, as any other file the program makes.
    fd = ::open(docasny.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) return Prepsat_Na_Miste(cil, Obsah);

  bool ok = Zapsat_Cely_Obsah(fd, Obsah);
  if (ok && existuje) {
    // Owner first: changing it may clear set-id bits that the mode then restores.
    if (::fchown(fd, puvodni.st_uid, puvodni.st_gid) != 0) {
      // Another user's file that we may write but not give away: replacing it would
      // make it ours, so it is rewritten in place instead.
      ::close(fd);
      ::unlink(docasny.c_str());
      return Prepsat_Na_Miste(cil, Obsah);
    }
    ok = ::fchmod(fd, puvodni.st_mode & 07777) == 0;
  }
  if (ok) ok = ::fsync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  if (ok) ok = ::rename(docasny.c_str(), cil.c_str()) == 0;
  if (!ok) {
    ::unlink(docasny.c_str());
    return false;
  }
  // Make the renaming itself durable.
  const int d = ::open(slozka.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (d >= 0) {
    ::fsync(d);
    ::close(d);
  }
  return true;
}
