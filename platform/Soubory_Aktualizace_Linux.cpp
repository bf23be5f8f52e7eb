// File operations of the software update on Linux.

#include "platform/Soubory_Aktualizace.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <new>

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

namespace {

// Writes through Zapis into a temporary file beside Na made exclusively, and renames it
// over Na once it is whole. The file is its owner's alone while it is filled (the
// content may be a secret that the final bits do not let others read); it gets the
// access bits Prava only when all of it is written.
template <class TZapis>
bool Nahradit(const std::string& Na, int Prava, TZapis Zapis) {
  const std::string na = Cp1250_Na_Utf8(Na);
  std::string docasny = Cp1250_Na_Utf8(Slozka_Cesty(Na)) + "/.kopie_XXXXXX";
  const int cil = ::mkstemp(docasny.data());  // O_EXCL, mode 0600: never an existing entry or link
  if (cil < 0) return false;
  bool ok = Zapis(cil) && ::fchmod(cil, static_cast<mode_t>(Prava) & 07777) == 0;
  if (::fsync(cil) != 0) ok = false;
  if (::close(cil) != 0) ok = false;
  if (ok) ok = ::rename(docasny.c_str(), na.c_str()) == 0;
  if (!ok) ::unlink(docasny.c_str());
  return ok;
}

}  // namespace

bool Kopirovat_Soubor(const std::string& Z, const std::string& Na, bool Bez_Odkazu) {
  // Non-blocking, so a pipe or device under the name fails the check below instead of
  // waiting for a writer.
  const int zdroj = ::open(Cp1250_Na_Utf8(Z).c_str(),
                           O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (Bez_Odkazu ? O_NOFOLLOW : 0));
  if (zdroj < 0) return false;
  struct stat st {};
  if (::fstat(zdroj, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(zdroj);
    return false;
  }
  // The copy keeps the original's time of last change, as the system's file copy does,
  // so a file put back from a backup is dated as it was.
  const struct timespec casy[2] = {st.st_atim, st.st_mtim};
  const bool ok = Nahradit(Na, static_cast<int>(st.st_mode & 0777), [zdroj, &casy](int cil) {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(zdroj, buf, sizeof buf);
      if (n == 0) return ::futimens(cil, casy) == 0;
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      if (!Zapsat_Cely_Obsah(cil, buf, static_cast<size_t>(n))) return false;
    }
  });
  ::close(zdroj);
  return ok;
}

bool Zapsat_Soubor_Nahradou(const std::string& Na, const std::string& Obsah, int Prava) {
  return Nahradit(Na, Prava, [&Obsah](int cil) { return Zapsat_Cely_Obsah(cil, Obsah.data(), Obsah.size()); });
}

bool Zapsat_Soubor_Vlastnika(const std::string& Na, const std::string& Obsah) {
  const int prava = Prava_Souboru(Na);
  return Zapsat_Soubor_Nahradou(Na, Obsah, prava < 0 ? 0600 : prava);
}

int Prava_Souboru(const std::string& Cesta) {
  struct stat st {};
  if (::lstat(Cp1250_Na_Utf8(Cesta).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return static_cast<int>(st.st_mode & 07777);
}

int Prava_Noveho_Souboru() { return 0644; }

int Prava_Spustitelne(int Prava) {
  int x = 0;
  if (Prava & S_IRUSR) x |= S_IXUSR;
  if (Prava & S_IRGRP) x |= S_IXGRP;
  if (Prava & S_IROTH) x |= S_IXOTH;
  return Prava | x;
}

int Precist_Soubor_Bez_Odkazu(const std::string& Cesta, std::string& Obsah, int64_t Limit) {
  Obsah.clear();
  const int fd = ::open(Cp1250_Na_Utf8(Cesta).c_str(),
                        O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return 1;
  }
  int vysledek = 0;
  try {
    char buf[65536];
    for (;;) {
      const ssize_t n = ::read(fd, buf, sizeof buf);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        vysledek = 2;
        break;
      }
      if (static_cast<int64_t>(Obsah.size()) + n > Limit) {
        vysledek = 2;
        break;
      }
      Obsah.append(buf, static_cast<size_t>(n));
    }
  } catch (const std::bad_alloc&) {
    vysledek = 2;
  }
  ::close(fd);
  if (vysledek != 0) Obsah.clear();
  return vysledek;
}

std::string Vytvorit_Soukromy_Adresar(const std::string& Adresar) {
  std::string sablona = Cp1250_Na_Utf8(Adresar) + "/.aktualizace_XXXXXX";
  if (::mkdtemp(sablona.data()) == nullptr) return std::string();  // mode 0700
  return Utf8_Na_Cp1250(sablona);
}

int Vytvorit_Novy_Soukromy_Adresar(const std::string& Cesta) {
  // mkdir never follows a link of the name: a dangling one gives EEXIST too.
  if (::mkdir(Cp1250_Na_Utf8(Cesta).c_str(), 0700) == 0) return 0;
  return errno == EEXIST ? 1 : 2;
}

bool Je_Odkaz(const std::string& Cesta) {
  struct stat st {};
  return ::lstat(Cp1250_Na_Utf8(Cesta).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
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

int Vytvorit_Novy_Soubor(const std::string& Cesta) {
  return ::open(Cp1250_Na_Utf8(Cesta).c_str(),
                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
}

bool Zavrit_Soubor(int Soubor) {
  if (Soubor < 0) return false;
  return ::close(Soubor) == 0;
}

}  // namespace platforma
