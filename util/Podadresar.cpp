#include "util/Podadresar.h"

#include "platform/Platforma.h"
#include "util/Kopie_souboru.h"
#include "util/Rutiny.h"

int Vytvorit_Podadresar(const std::string& Cesta) {
  const std::string cesta = Odstranit_Koncova_Lomitka(Cesta);
  if (cesta.empty()) return 1;
  if (Adresar_Existuje(cesta)) return 0;
  // Every level before a separator is made when missing. The part before a leading
  // separator is the root, which always exists, as a drive does.
  const char* const oddelovace = platforma::Oddelovace_Cesty;
  for (size_t p = cesta.find_first_of(oddelovace); p != std::string::npos;
       p = cesta.find_first_of(oddelovace, p + 1)) {
    const std::string cast = cesta.substr(0, p);
    // The root, or a doubled separator.
    if (cast.empty() || std::string_view(oddelovace).find(cast.back()) != std::string_view::npos)
      continue;
    if (!Adresar_Existuje(cast) && !platforma::Vytvorit_Adresar(cast)) return 2;
  }
  return platforma::Vytvorit_Adresar(cesta) ? 0 : 2;
}
