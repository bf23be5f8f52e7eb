#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/Log_Soubor.h"
#include "platform/Soubor_Obsah.h"
#include "util/Text.h"

int Log_Prejmenovat_Bez_Prepsani(const std::string& Z, const std::string& Na) {
  const std::string z = Cp1250_Na_Utf8(Z);
  const std::string na = Cp1250_Na_Utf8(Na);
  // RENAME_NOREPLACE makes "is the number free" and the renaming one step, so a
  // second writer of the same log cannot overwrite a numbered file.
  if (::renameat2(AT_FDCWD, z.c_str(), AT_FDCWD, na.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno == EEXIST) return 1;
  if (errno != EINVAL && errno != ENOSYS) return 2;
  // A file system without RENAME_NOREPLACE: test, then rename.
  struct stat st {};
  if (::lstat(na.c_str(), &st) == 0) return 1;
  return ::rename(z.c_str(), na.c_str()) == 0 ? 0 : 2;
}

int Log_Otevrit_Pro_Zapis(const std::string& Cesta) {
  const int fd = ::open(Cp1250_Na_Utf8(Cesta).c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) return -1;
  // Only a regular file is a log; a FIFO or device in its place would block or
  // swallow lines (O_NONBLOCK keeps the opening of a FIFO from waiting).
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  // The exclusive hold stands in for "others may read, not write": every writer of
  // a log takes it, readers take nothing. A writer that finds it taken gives up at
  // once, so its line is lost rather than mixed into another process's line.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool Log_Pripojit_Radek(int Soubor, const std::string& Radek) {
  // Every writer holds the file's lock while it appends, so the length read here is
  // where this line begins.
  struct stat st {};
  if (::fstat(Soubor, &st) != 0) return false;
  if (Zapsat_Cely_Obsah(Soubor, Radek)) return true;
  // Shrinking needs no room and is allowed beyond the file-size limit.
  while (::ftruncate(Soubor, st.st_size) != 0 && errno == EINTR) {
  }
  return false;
}

void Log_Zavrit_Soubor(int Soubor) {
  if (Soubor >= 0) ::close(Soubor);
}
