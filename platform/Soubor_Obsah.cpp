// The part of changing a file's content that is the same on every system.

#include "platform/Soubor_Obsah.h"

TUprava Zavolat_Upravu(TFunkce_Upravy Uprava, void* Data, const std::string& Obsah,
                       std::string& Nove) {
  try {
    Nove.clear();
    return Uprava(Obsah, Nove, Data);
  } catch (...) {
    return TUprava::Odmitnout;
  }
}
