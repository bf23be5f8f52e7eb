#pragma once
// Faults of the file system caused for real: a small tmpfs that can be filled to its
// last block, and a thread without root's right to override file permissions.

#include <linux/capability.h>

#include <cstddef>
#include <filesystem>
#include <string>

#include "common/Pomocnik.h"

namespace test {

// A tmpfs of Bajtu bytes mounted on a fresh folder and unmounted at the end. Mounting
// needs root (or the right to mount); Pripojeno() tells whether it worked and Duvod()
// why not, so a test can skip with that reason.
class Maly_Disk {
 public:
  explicit Maly_Disk(size_t Bajtu = 64 * 1024);
  ~Maly_Disk();
  Maly_Disk(const Maly_Disk&) = delete;
  Maly_Disk& operator=(const Maly_Disk&) = delete;

  bool Pripojeno() const { return pripojeno_; }
  const std::string& Duvod() const { return duvod_; }
  const std::filesystem::path& Cesta() const { return adr_.Cesta(); }
  std::filesystem::path operator/(const std::string& jmeno) const { return adr_ / jmeno; }
  // Fills every free block with the file "vypln"; the last blocks of other files keep
  // their unused tail, which stays writable.
  void Zaplnit() const;
  // Removes the filling again.
  void Uvolnit() const;

 private:
  Docasny_Adresar adr_;
  bool pripojeno_ = false;
  std::string duvod_;
};

// Root writes into read-only folders and files; for such a fault to be real the
// calling thread gives up the right to override file permissions, and takes it back
// at the end. Platne() is false when that could not be done.
class Bez_Prava_Prepsat {
 public:
  Bez_Prava_Prepsat();
  ~Bez_Prava_Prepsat();
  Bez_Prava_Prepsat(const Bez_Prava_Prepsat&) = delete;
  Bez_Prava_Prepsat& operator=(const Bez_Prava_Prepsat&) = delete;
  bool Platne() const;

 private:
  __user_cap_header_struct Hlavicka_{};
  __user_cap_data_struct Puvodni_[2]{};
  bool Ulozeno_ = false;
};

}  // namespace test
