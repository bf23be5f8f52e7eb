#include "update/Instalace_Software_Class.h"

#include "util/Kopie_souboru.h"
#include "util/Rutiny.h"

namespace {

// A bare name is a file of the application directory; a name with a directory part is
// used as it stands.
std::string Cesta_Pozadovaneho(const std::string& Soubor) {
  if (Soubor.find('/') == std::string::npos && Soubor.find('\\') == std::string::npos)
    return Adresar_Programu() + "/" + Soubor;
  return Soubor;
}

}  // namespace

void T_Instalator::Instalovat(const std::vector<std::string>& Soubory, const T_FTP_Loginy& Zdroje,
                              const QImage* Obrazek, TOznameni Pri_Startu,
                              TOznameni Pred_Spustenim) {
  bool Chybi = false;
  for (const std::string& Soubor : Soubory) {
    if (!Soubor_Existuje(Cesta_Pozadovaneho(Soubor))) {
      Chybi = true;
      break;
    }
  }
  if (!Chybi) return;
  // The check and installation follow in the next change of this file.
  (void)Zdroje;
  (void)Obrazek;
  (void)Pri_Startu;
  (void)Pred_Spustenim;
}

void T_Instalace_Software_Tesk_Ombrel::Instalovat(const std::vector<std::string>& Soubory,
                                                  const std::string& Aplikace,
                                                  const QImage* Obrazek, TOznameni Pri_Startu,
                                                  TOznameni Pred_Spustenim) {
  if (Soubory.empty()) return;  // nothing required: no source is even read
  T_Instalator::Instalovat(Soubory, T_FTP_Loginy{}, Obrazek, std::move(Pri_Startu),
                           std::move(Pred_Spustenim));
  (void)Aplikace;
}
