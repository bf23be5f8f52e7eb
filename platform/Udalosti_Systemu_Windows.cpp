// Events on Windows: the Application event log under the program's own source. The
// message table compiled into Trivasto_hlidac.exe gives each event ID its Czech text;
// the strings handed here fill it (the event's text as %1, its fields as %2, ...).

#include "platform/Udalosti_Systemu.h"

#include <vector>

#include "platform/Pomocne_Windows.h"  // windows.h first

namespace platforma {

std::string Soket_Zurnalu;
std::string Soket_Syslogu;

namespace {

constexpr wchar_t Klic_Zdroje[] =
    L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\";

WORD Typ(Uroven_Udalosti Uroven) {
  switch (Uroven) {
    case Uroven_Udalosti::Chyba: return EVENTLOG_ERROR_TYPE;
    case Uroven_Udalosti::Varovani: return EVENTLOG_WARNING_TYPE;
    default: return EVENTLOG_INFORMATION_TYPE;
  }
}

}  // namespace

int Zapsat_Udalost_Systemu(const std::string& /*Identifikator*/, const TUdalost_Systemu& Udalost) {
  try {
    // The registered source's name, whatever the program file is called: the message
    // table is found through its registration.
    const std::wstring zdroj = Siroky_Text(Zdroj_Udalosti);
    const HANDLE log = Volani_Windows.RegisterEventSourceW(nullptr, zdroj.c_str());
    if (log == nullptr) return 1;
    std::vector<std::wstring> texty{Siroky_Text(Udalost.Text)};
    for (const auto& Pole : Udalost.Pole) texty.push_back(Siroky_Text(Pole.second));
    std::vector<LPCWSTR> ukazatele;
    for (const std::wstring& t : texty) ukazatele.push_back(t.c_str());
    const BOOL ok = Volani_Windows.ReportEventW(log, Typ(Udalost.Uroven), 0, Udalost.Id, nullptr,
                                                static_cast<WORD>(ukazatele.size()), 0,
                                                ukazatele.data(), nullptr);
    Volani_Windows.DeregisterEventSource(log);
    return ok ? 0 : 2;
  } catch (...) {
    return 2;
  }
}

int Registrovat_Zdroj_Udalosti(const std::string& Program, std::string& Duvod) {
  const std::wstring klic = std::wstring(Klic_Zdroje) + Siroky_Text(Zdroj_Udalosti);
  HKEY h = nullptr;
  LONG r = RegCreateKeyExW(HKEY_LOCAL_MACHINE, klic.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                           &h, nullptr);
  if (r == ERROR_SUCCESS) {
    std::wstring soubor = Siroky_Text(Program);
    for (wchar_t& c : soubor)
      if (c == L'/') c = L'\\';
    const DWORD typy = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
    r = RegSetValueExW(h, L"EventMessageFile", 0, REG_EXPAND_SZ,
                       reinterpret_cast<const BYTE*>(soubor.c_str()),
                       static_cast<DWORD>((soubor.size() + 1) * sizeof(wchar_t)));
    if (r == ERROR_SUCCESS)
      r = RegSetValueExW(h, L"TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&typy),
                         sizeof typy);
    RegCloseKey(h);
  }
  if (r == ERROR_SUCCESS) return 0;
  Duvod = Text_Chyby(static_cast<DWORD>(r));
  return 1;
}

}  // namespace platforma
