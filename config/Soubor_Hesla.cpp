#include "config/Soubor_Hesla.h"

#include <random>

#include "config/IniSoubor.h"
#include "platform/Soubory_Aktualizace.h"
#include "util/Text.h"

namespace {

// Longer passwords than MariaDB and MySQL accept are a mistake of the input.
constexpr size_t kMax_Delka = 256;

void Pridat_Slovo(std::string& Data, uint32_t Slovo) {
  for (int b = 0; b < 4; ++b) Data += static_cast<char>(Slovo >> (8 * b) & 0xFF);
}

}  // namespace

std::string Obsah_Souboru_Hesla(const std::string& Heslo, uint32_t K) {
  std::string data;
  Pridat_Slovo(data, K);
  Pridat_Slovo(data, K + static_cast<uint32_t>(Heslo.size()));
  for (size_t i = 1; i <= Heslo.size(); ++i)
    Pridat_Slovo(data, static_cast<uint8_t>(Heslo[i - 1]) + static_cast<uint32_t>(i) * K);
  return data;
}

bool Zapsat_Soubor_Hesla(const std::string& Heslo, std::string& Duvod) {
  if (Heslo.empty()) {
    Duvod = "prázdné heslo nelze uložit";
    return false;
  }
  if (Heslo.size() > kMax_Delka) {
    Duvod = "heslo je delší než " + std::to_string(kMax_Delka) + " znaků";
    return false;
  }
  const std::string cesta = Cesta_Hesla();
  const int prava = platforma::Prava_Souboru(cesta);
  if (prava >= 0 && (prava & 0200) == 0) {
    Duvod = Cp1250_Na_Utf8(cesta) + " je jen pro čtení; nic jsem nezměnil";
    return false;
  }
  // Any K reads back; a random one makes two files of one password differ. Small
  // enough that the words stay positive as 32-bit integers, as the family writes them.
  std::random_device nahoda;
  const uint32_t k = 1 + nahoda() % 1000000;
  if (!platforma::Zapsat_Soubor_Vlastnika(cesta, Obsah_Souboru_Hesla(Heslo, k))) {
    Duvod = Cp1250_Na_Utf8(cesta) + " nelze zapsat; původní soubor zůstává";
    return false;
  }
  return true;
}
