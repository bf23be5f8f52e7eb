#pragma once
// A folder of the fuzzing process for the files the readers under test open; removed
// when the process ends normally.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace fuzz {

inline const std::filesystem::path& Adresar() {
  static const std::filesystem::path Cesta = [] {
    std::string Vzor = (std::filesystem::temp_directory_path() / "trivasto_fuzz_XXXXXX").string();
    if (mkdtemp(Vzor.data()) == nullptr) std::abort();
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(Adresar(), ec);
    });
    return std::filesystem::path(Vzor);
  }();
  return Cesta;
}

inline void Zapsat(const std::filesystem::path& Soubor, const uint8_t* Data, size_t Velikost) {
  std::ofstream f(Soubor, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(Data), static_cast<std::streamsize>(Velikost));
}

// Stops the run as a finding when a property of the code under test does not hold.
inline void Musi(bool Podminka) {
  if (!Podminka) std::abort();
}

}  // namespace fuzz
