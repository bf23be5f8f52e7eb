#include "update/Aktualizace_Instalace_Software_Implementace_Class.h"

#include <memory>

#include "platform/Platforma.h"
#include "update/Okno_Obrazku.h"
#include "util/Kopie_souboru.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

// A bare name is a file of the application directory; a name with a directory part
// (behind any separator of the system: Windows takes '\\' and '/') is taken where it says.
std::string Cesta_Pozadovaneho(const std::string& Soubor) {
  if (Soubor.find_first_of(platforma::Oddelovace_Cesty) == std::string::npos)
    return Adresar_Programu() + "/" + Soubor;
  return Soubor;
}

}  // namespace

TVysledek_Instalace T_Instalator::Instalovat(const std::vector<std::string>& Soubory,
                                             const T_FTP_Loginy& Zdroje, const std::string& Aplikace,
                                             const TObrazek* Obrazek, TOznameni Pri_Startu,
                                             TOznameni Pred_Spustenim) {
  TVysledek_Instalace v;
  bool chybi = false;
  for (const std::string& s : Soubory) {
    if (!Soubor_Existuje(Cesta_Pozadovaneho(s))) {
      chybi = true;
      break;
    }
  }
  if (!chybi) return v;

  std::unique_ptr<TOkno_Obrazku> okno;
  if (Obrazek != nullptr) okno = Ukazat_Obrazek(*Obrazek);
  {
    T_Aktualizace_Software aktualizace(true);
    // After a failed check the update list is empty and the installation returns at
    // once; a successful one ends the program.
    v.Test = aktualizace.Test_Aktualizace(Zdroje, Aplikace);
    if (v.Test > 0) {
      v.Aktualizace = aktualizace.Aktualizuj(true, std::move(Pri_Startu), std::move(Pred_Spustenim));
      v.Navrat_Selhal = aktualizace.Navrat_Selhal;
    }
  }
  okno.reset();
  return v;
}
