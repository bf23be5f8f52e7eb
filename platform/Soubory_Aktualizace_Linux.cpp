// File operations of the software update on Linux.

#include "platform/Soubory_Aktualizace.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "platform/Soubor_Obsah.h"
#include "util/Text.h"

namespace platforma {

namespace {

std::string Slozka_Cesty(const std::string& Cesta) {
  const size_t p = Cesta.rfind('/');
  if (p == std::string::npos) return ".";
  return p == 0 ? "/" : Cesta.substr(0, p);
}

bool Zmenit_Prava(const std::string& Cesta, mode_t Pridat) {
  const std::string c = Cp1250_Na_Utf8(Cesta);
  struct stat st {};
  if (::lstat(c.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) return true;  // a link has no bits of its own
  return ::chmod(c.c_str(), (st.st_mode & 07777) | Pridat) == 0;
}

}  // namespace

bool Cas_Zmeny_Souboru(const std::string& Cesta, TMistni_Cas& Cas) {
  Cas = TMistni_Cas{};
  struct stat st {};
  if (::stat(Cp1250_Na_Utf8(Cesta).c_str(), &st) != 0) return false;
  tm t{};
  tzset();
  if (localtime_r(&st.st_mtim.tv_sec, &t) == nullptr) return false;
  Cas.Rok = t.tm_year + 1900;
  Cas.Mesic = t.tm_mon + 1;
  Cas.Den = t.tm_mday;
  Cas.Hodina = t.tm_hour;
  Cas.Minuta = t.tm_min;
  Cas.Sekunda = (t.tm_sec > 59 ? 59 : t.tm_sec) / 2 * 2;
  return true;
}

bool Kopirovat_Soubor(const std::string& Z, const std::string& Na) {
  const std::string na = Cp1250_Na_Utf8(Na);
  // Non-blocking, so a pipe or device under the name fails the check below instead of
  // waiting for a writer.
  const int zdroj = ::open(Cp1250_Na_Utf8(Z).c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (zdroj < 0) return false;
  struct stat st {};
  if (::fstat(zdroj, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(zdroj);
    return false;
  }
  std::string docasny = Cp1250_Na_Utf8(Slozka_Cesty(Na)) + "/.kopie_XXXXXX";
  const int cil = ::mkstemp(docasny.data());
  if (cil < 0) {
    ::close(zdroj);
    return false;
  }
  bool ok = ::fchmod(cil, 0644) == 0;
  char buf[65536];
  while (ok) {
    const ssize_t n = ::read(zdroj, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    ok = Zapsat_Cely_Obsah(cil, buf, static_cast<size_t>(n));
  }
  ::close(zdroj);
  if (::fsync(cil) != 0) ok = false;
  if (::close(cil) != 0) ok = false;
  if (ok) ok = ::rename(docasny.c_str(), na.c_str()) == 0;
  if (!ok) ::unlink(docasny.c_str());
  return ok;
}

bool Smazat_Soubor(const std::string& Cesta) {
  return ::unlink(Cp1250_Na_Utf8(Cesta).c_str()) == 0;
}

bool Cist_Adresar(const std::string& Cesta, std::vector<TPolozka_Adresare>& Polozky) {
  Polozky.clear();
  const int fd = ::open(Cp1250_Na_Utf8(Cesta).c_str(),
                        O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return false;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return false;
  }
  errno = 0;
  while (dirent* e = ::readdir(d)) {
    const std::string jmeno = e->d_name;
    if (jmeno == "." || jmeno == "..") continue;
    struct stat st {};
    const bool adresar = ::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
    Polozky.push_back({Utf8_Na_Cp1250(jmeno), adresar});
    errno = 0;
  }
  const bool ok = errno == 0;
  ::closedir(d);
  return ok;
}

bool Odstranit_Adresar(const std::string& Cesta) {
  return ::rmdir(Cp1250_Na_Utf8(Cesta).c_str()) == 0;
}

bool Nastavit_Normalni(const std::string& Cesta) {
  struct stat st {};
  if (::lstat(Cp1250_Na_Utf8(Cesta).c_str(), &st) != 0) return false;
  return Zmenit_Prava(Cesta, S_ISDIR(st.st_mode) ? S_IRWXU : S_IWUSR);
}

bool Nastavit_Spustitelny(const std::string& Cesta) {
  struct stat st {};
  if (::stat(Cp1250_Na_Utf8(Cesta).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  mode_t x = 0;
  if (st.st_mode & S_IRUSR) x |= S_IXUSR;
  if (st.st_mode & S_IRGRP) x |= S_IXGRP;
  if (st.st_mode & S_IROTH) x |= S_IXOTH;
  return ::chmod(Cp1250_Na_Utf8(Cesta).c_str(), (st.st_mode & 07777) | x) == 0;
}

bool Je_Spustitelny(const std::string& Cesta) {
  struct stat st {};
  if (::stat(Cp1250_Na_Utf8(Cesta).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) != 0;
}

int Vytvorit_Pro_Zapis(const std::string& Cesta) {
  return ::open(Cp1250_Na_Utf8(Cesta).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOCTTY,
                0666);
}

int Vytvorit_Novy_Soubor(const std::string& Cesta) {
  return ::open(Cp1250_Na_Utf8(Cesta).c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
}

bool Zavrit_Soubor(int Soubor) {
  if (Soubor < 0) return false;
  return ::close(Soubor) == 0;
}

}  // namespace platforma
