/*
 * Creates real write obstacles for tests by mounting a tmpfs that can be filled, and by lowering
 * the capabilities of the calling thread. Both classes act in the constructor, note success in a
 * flag, and in the destructor undo just what that flag says was done.
 */
#include "common/Poruchy.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace test {

Maly_Disk::Maly_Disk(size_t Bajtu) {
  const std::string volby = "size=" + std::to_string(Bajtu) + ",mode=0755";
  pripojeno_ = ::mount("tmpfs", adr_.Text().c_str(), "tmpfs", MS_NOSUID | MS_NODEV,
                       volby.c_str()) == 0;
  if (!pripojeno_) duvod_ = std::string("cannot mount a tmpfs: ") + std::strerror(errno);
}

Maly_Disk::~Maly_Disk() {
  if (pripojeno_) ::umount2(adr_.Text().c_str(), MNT_DETACH);
}

void Maly_Disk::Zaplnit() const {
  const int fd = ::open((adr_ / "vypln").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  const std::vector<char> blok(4096, 'v');
  while (::write(fd, blok.data(), blok.size()) > 0) {
  }
  ::close(fd);
}

void Maly_Disk::Uvolnit() const { ::unlink((adr_ / "vypln").c_str()); }

Bez_Prava_Prepsat::Bez_Prava_Prepsat() {
  if (geteuid() != 0) return;
  Hlavicka_.version = _LINUX_CAPABILITY_VERSION_3;
  if (syscall(SYS_capget, &Hlavicka_, Puvodni_) != 0) return;
  __user_cap_data_struct Nove[2] = {Puvodni_[0], Puvodni_[1]};
  // Each word holds 32 capabilities: CAP_FOWNER is 3, so bit 3 of word 0 is cleared. The permitted
  // set stays as it was, which is what lets the destructor raise the effective bits again.
  for (int Pravo : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
    Nove[Pravo / 32].effective &= ~(1u << (Pravo % 32));
  Ulozeno_ = syscall(SYS_capset, &Hlavicka_, Nove) == 0;
}

Bez_Prava_Prepsat::~Bez_Prava_Prepsat() {
  if (Ulozeno_) syscall(SYS_capset, &Hlavicka_, Puvodni_);
}

// A process that is not root has no override to give up, so it counts as valid.
bool Bez_Prava_Prepsat::Platne() const { return geteuid() != 0 || Ulozeno_; }

}  // namespace test
