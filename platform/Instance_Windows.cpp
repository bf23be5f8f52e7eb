// Single-instance mark on Windows, as the family's programs make it: a named event
// (auto-reset, not signalled) whose handle stays open for the life of the process. The
// system frees the name when the last handle closes, so a crashed copy never leaves it
// taken. The name lives in the global namespace with an access list for this user, so a
// copy in another session (a scheduled task, a remote desktop) or of another elevation
// sees it. A later copy finds the running copy's window itself (FindWindowW), lets it
// take the foreground and posts it the request; the running copy decides what to show.

#include "platform/Platforma.h"

#include <map>
#include <mutex>

#include "platform/Pomocne_Windows.h"

namespace platforma {

namespace {

std::mutex g_mutex;
std::map<std::string, HANDLE> g_drzene;  // names this process holds, open until it ends
std::function<void(const std::string&)> g_prijemce;

// Nul-terminated piece of Zprava from Od; false when no zero ends it.
bool Cast_Zpravy(const std::string& Zprava, size_t& Od, std::string& Cast) {
  const size_t konec = Zprava.find('\0', Od);
  if (konec == std::string::npos) return false;
  Cast = Zprava.substr(Od, konec - Od);
  Od = konec + 1;
  return true;
}

}  // namespace

Vysledek_Zabrani Zabrat_Instanci(const std::string& Jmeno) {
  std::lock_guard<std::mutex> zamek(g_mutex);
  if (g_drzene.count(Jmeno) != 0) return Vysledek_Zabrani::Obsazeno;
  TSdileny_Objekt pristup;
  const HANDLE h = Volani_Windows.CreateEventW(pristup.Atributy(), FALSE, FALSE,
                                               (Globalni_Jmena + Siroky_Text(Jmeno)).c_str());
  // An existing event that this process may not open (made by an elevated copy of an
  // older version with the default list) is held by someone: taken.
  if (h == nullptr)
    return GetLastError() == ERROR_ACCESS_DENIED ? Vysledek_Zabrani::Obsazeno : Vysledek_Zabrani::Chyba;
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(h);  // the holder keeps the name; a copy that leaves does not need it
    return Vysledek_Zabrani::Obsazeno;
  }
  g_drzene[Jmeno] = h;
  return Vysledek_Zabrani::Zabrano;
}

bool Poslat_Instanci(const std::string& Jmeno, const std::string& Zprava) {
  (void)Jmeno;  // the window is found by its class and caption, as designed
  if (Zprava.size() > Max_Zprava_Instance ||
      Zprava.compare(0, Znacka_Pozadavku_Okna.size(), Znacka_Pozadavku_Okna) != 0)
    return false;
  size_t od = Znacka_Pozadavku_Okna.size();
  std::string trida, titulek;
  if (!Cast_Zpravy(Zprava, od, trida) || !Cast_Zpravy(Zprava, od, titulek) || od != Zprava.size())
    return false;
  if (trida.empty() && titulek.empty()) return false;
  const std::wstring t = Siroky_Text(trida), c = Siroky_Text(titulek);
  // The asking copy has made its own window with the same class and caption already: the
  // running copy's is the first one of another process.
  HWND okno = nullptr;
  DWORD proces = 0;
  do {
    okno = FindWindowExW(nullptr, okno, trida.empty() ? nullptr : t.c_str(),
                         titulek.empty() ? nullptr : c.c_str());
    if (okno != nullptr) GetWindowThreadProcessId(okno, &proces);
  } while (okno != nullptr && proces == GetCurrentProcessId());
  if (okno == nullptr) return false;
  // Only the process in the foreground may hand it on: this copy, just started by the
  // user, lets the running one take it. The running copy brings its window forward when
  // it is visible and leaves a hidden one hidden; this copy never activates it, so a
  // hidden window cannot take the focus.
  AllowSetForegroundWindow(proces);
  static const UINT pozadavek = RegisterWindowMessageW(Siroky_Text(Zprava_Pozadavku_Okna).c_str());
  return pozadavek != 0 && PostMessageW(okno, pozadavek, 0, 0) != FALSE;
}

void Nastavit_Prijemce_Instance(std::function<void(const std::string& Zprava)> Prijemce) {
  // Requests come to the window as WM_USER; no message reaches a receiver here.
  std::lock_guard<std::mutex> zamek(g_mutex);
  g_prijemce = std::move(Prijemce);
}

std::string Adresa_Instance(const std::string& Jmeno) { return Jmeno; }  // the event's name

}  // namespace platforma
