/*
 * Tells directories from files by the kind that platforma::Zjistit_Polozku reports for a path.
 */
#include "util/Kopie_souboru.h"

#include "platform/Platforma.h"

bool Adresar_Existuje(const std::string& Cesta) {
  return platforma::Zjistit_Polozku(Cesta).Druh == platforma::Druh_Polozky::Adresar;
}

bool Soubor_Existuje(const std::string& Cesta) {
  return platforma::Zjistit_Polozku(Cesta).Druh == platforma::Druh_Polozky::Soubor;
}
