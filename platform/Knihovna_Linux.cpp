/*
 * Loads and queries shared libraries through the dlopen family, turning cp1250 names into UTF-8 on
 * the way in and the loaded path back on the way out.
 */
#include "platform/Knihovna.h"

#include <dlfcn.h>
#include <link.h>

#include "util/Text.h"

namespace platforma {

void* Knihovna_Nacist(const std::string& Jmeno) {
  // RTLD_NOW: a library whose own dependencies cannot be bound is refused here, not
  // halfway through the first call into it.
  return dlopen(Cp1250_Na_Utf8(Jmeno).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* Knihovna_Programu(const std::string& Jmeno) { return Knihovna_Nacist(Jmeno); }

void* Knihovna_Nactena(const std::string& Jmeno) {
  if (Jmeno.empty()) return nullptr;
  // RTLD_NOLOAD gives a handle only to a library already loaded, but still counts a reference,
  // hence the release afterwards.
  return dlopen(Cp1250_Na_Utf8(Jmeno).c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD);
}

void* Knihovna_Symbol(void* Knihovna, const char* Jmeno) {
  if (Knihovna == nullptr) return nullptr;
  return dlsym(Knihovna, Jmeno);
}

void Knihovna_Uvolnit(void* Knihovna) {
  if (Knihovna != nullptr) dlclose(Knihovna);
}

std::string Soubor_Knihovny(void* Knihovna) {
  link_map* Mapa = nullptr;
  if (Knihovna == nullptr || dlinfo(Knihovna, RTLD_DI_LINKMAP, &Mapa) != 0 || Mapa == nullptr ||
      Mapa->l_name == nullptr)
    return {};
  return Utf8_Na_Cp1250(Mapa->l_name);
}

bool Jmeno_Pro_Knihovnu(const std::string& Cesta, std::string& Jmeno) {
  // UTF-8 can hold each cp1250 character, so no name is refused here.
  Jmeno = Cp1250_Na_Utf8(Cesta);
  return true;
}

}  // namespace platforma
