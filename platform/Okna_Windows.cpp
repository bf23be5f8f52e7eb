// Titles of the top-level windows of the desktop on Windows.

#include "platform/Platforma.h"

#include "platform/Pomocne_Windows.h"

namespace platforma {

namespace {

BOOL CALLBACK Pridat_Titulek(HWND Okno, LPARAM Seznam) {
  auto* titulky = reinterpret_cast<std::vector<std::string>*>(Seznam);
  wchar_t buf[4096];
  const int n = GetWindowTextW(Okno, buf, 4096);
  if (n > 0) {
    try {
      titulky->push_back(Uzky_Text(buf, static_cast<size_t>(n)));
    } catch (...) {
      return FALSE;
    }
  }
  return TRUE;
}

}  // namespace

std::vector<std::string> Titulky_Oken() {
  std::vector<std::string> titulky;
  EnumWindows(Pridat_Titulek, reinterpret_cast<LPARAM>(&titulky));
  return titulky;
}

}  // namespace platforma
