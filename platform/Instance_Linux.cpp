// Single-instance mark on Linux.

#include "platform/Platforma.h"

namespace platforma {

Vysledek_Zabrani Zabrat_Instanci(const std::string&) { return Vysledek_Zabrani::Chyba; }
bool Poslat_Instanci(const std::string&, const std::string&) { return false; }
void Nastavit_Prijemce_Instance(std::function<void(const std::string&)>) {}

}  // namespace platforma
