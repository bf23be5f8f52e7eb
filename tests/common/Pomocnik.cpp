/*
 * Gives the tests their temporary folders, whole-file reads and writes, and waits for what other
 * processes do. Dockat is the polling loop, and Dockat_Obsahu builds on it and on Precist, where a
 * file not there yet reads as empty and so means waiting on. Spustit_Pomocny_Test changes the
 * current folder of the whole process for a moment, so no other thread should use relative paths
 * meanwhile.
 */
#include "common/Pomocnik.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <thread>

#include "util/Rutiny.h"
#include "util/Text.h"

namespace test {

Docasny_Adresar::Docasny_Adresar() {
  // $TMPDIR or /tmp on Linux; the user's temporary folder on Windows.
  const std::filesystem::path zaklad = std::filesystem::temp_directory_path();
  std::random_device rd;
  for (int i = 0; i < 100; ++i) {
    auto kandidat = zaklad / ("trivasto_test_" + std::to_string(rd()));
    std::error_code ec;
    // A name already taken returns false as an error does, so the next random number is tried, up
    // to 100 times.
    if (std::filesystem::create_directory(kandidat, ec)) {
      cesta_ = kandidat;
      return;
    }
  }
  throw std::runtime_error("no temporary folder");
}

Docasny_Adresar::~Docasny_Adresar() {
  std::error_code ec;
  // Folders a test made read-only must not stop the clean-up.
  std::filesystem::permissions(cesta_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ec);
  // The iterator opens a folder when it is advanced, after the body has added the owner's rights
  // to it, so it can go down into folders that were closed.
  for (auto it = std::filesystem::recursive_directory_iterator(cesta_, ec);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_directory(ec))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ec);
  }
  std::filesystem::remove_all(cesta_, ec);
}

std::string Precist(const std::filesystem::path& soubor) {
  std::ifstream f(soubor, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void Zapsat(const std::filesystem::path& soubor, const std::string& obsah) {
  std::ofstream f(soubor, std::ios::binary | std::ios::trunc);
  f << obsah;
}

int64_t Spustit_Pomocny_Test(const std::filesystem::path& Slozka, const std::string& Test) {
  const std::filesystem::path puvodni = std::filesystem::current_path();
  std::error_code ec;
  std::filesystem::current_path(Slozka, ec);
  if (ec) return 0;
  int64_t pid = 0;
  const bool spusteno = Spustit_Program(
      Cesta_Programu(),
      "--gtest_filter=PomocnyProces.DISABLED_" + Test + " --gtest_also_run_disabled_tests", false,
      pid);
  // Restored whether or not the start succeeded, since later tests share this current folder.
  std::filesystem::current_path(puvodni, ec);
  return spusteno ? pid : 0;
}

std::string Nazev_Programu_Testu() { return Velka_Pismena(Jmeno_Souboru(Cesta_Programu())); }

bool Dockat(const std::function<bool()>& Podminka, int Sekund, int Krok_ms) {
  const auto konec = std::chrono::steady_clock::now() + std::chrono::seconds(Sekund);
  while (std::chrono::steady_clock::now() < konec) {
    if (Podminka()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(Krok_ms));
  }
  // Asked once more after the limit, so a condition that came true during the last sleep still
  // counts.
  return Podminka();
}

std::string Dockat_Obsahu(const std::filesystem::path& Soubor, int Sekund) {
  std::string obsah;
  Dockat([&] { return !(obsah = Precist(Soubor)).empty(); }, Sekund);
  return obsah;
}

}  // namespace test

namespace test {

void Zapsat_Heslo(const std::filesystem::path& Soubor, const std::string& Heslo, int32_t K) {
  std::string Obsah;
  auto Slovo = [&](int32_t w) {
    const auto u = static_cast<uint32_t>(w);
    for (int i = 0; i < 4; ++i) Obsah += static_cast<char>((u >> (8 * i)) & 0xFF);
  };
  Slovo(K);
  Slovo(K + static_cast<int32_t>(Heslo.size()));
  // Each byte becomes a little-endian 32-bit word with its position, counted from 1, times K
  // added. "AB" with K 7 gives the words 7, 9, 72 (65 + 7) and 80 (66 + 14), 16 bytes in all. The
  // unsigned char keeps cp1250 letters above 127 positive, and the unsigned sum wraps where a
  // signed one would overflow.
  for (size_t i = 0; i < Heslo.size(); ++i)
    Slovo(static_cast<int32_t>(static_cast<unsigned char>(Heslo[i]) +
                               static_cast<uint32_t>(i + 1) * static_cast<uint32_t>(K)));
  Zapsat(Soubor, Obsah);
}

}  // namespace test
