#pragma once
// INI files with the semantics of the Windows private-profile functions: section and
// key names compare case-insensitively (cp1250 letters included), values are trimmed,
// a missing file reads as empty, a write keeps the rest of the file and creates the
// section and the file when needed; lines end in CR LF; bytes are kept as they are.
// Every call reads the file afresh, as the system functions do.

#include <cstdint>
#include <string>
#include <vector>

class TIniSoubor {
 public:
  explicit TIniSoubor(std::string Cesta);  // cp1250 path

  const std::string& Cesta() const { return Cesta_; }
  std::string Cist_Text(const std::string& Sekce, const std::string& Klic,
                        const std::string& Vychozi) const;
  // A value that is no 32-bit integer reads as Vychozi.
  int32_t Cist_Cislo(const std::string& Sekce, const std::string& Klic, int32_t Vychozi) const;
  bool Zapsat_Text(const std::string& Sekce, const std::string& Klic, const std::string& Hodnota);
  bool Zapsat_Cislo(const std::string& Sekce, const std::string& Klic, int32_t Hodnota);
  std::vector<std::string> Sekce() const;
  std::vector<std::string> Klice(const std::string& Sekce) const;
  bool Existuje_Sekce(const std::string& Sekce) const;

 private:
  std::string Cesta_;
};
