// Starting and ending processes on Windows.

#include "platform/Platforma.h"
#include "platform/Prikaz.h"

#include <vector>

#include "platform/Pomocne_Windows.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace platforma {

namespace {

// The system's text for an error code, in the program's cp1250, without the line end.
std::string Text_Chyby(DWORD Chyba) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, Chyba, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring w = (n > 0 && text != nullptr) ? std::wstring(text, n) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ')) w.pop_back();
  if (w.empty()) return "error " + std::to_string(Chyba);
  return Uzky_Text(w);
}

// CreateProcessW with the command line as it stands: the caller's environment and
// directory; the window shown normally or hidden as asked, or left to the program's
// own choice. No handle is inherited but the standard ones given in Proudy. The
// process's handle, or nullptr with the system's reason in Duvod when given.
HANDLE Vytvorit_Proces(const std::string& Program, const std::string& Radek, bool Nastavit_Okno,
                       WORD Okno, DWORD Priznaky, HANDLE Proudy, std::string* Duvod,
                       DWORD* Id = nullptr) {
  if (Program.empty()) {
    if (Duvod) *Duvod = Text_Chyby(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  const std::wstring program = Siroka_Cesta(Program);
  std::wstring radek = Siroky_Text(Radek);  // CreateProcessW may write into it
  radek.push_back(L'\0');
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (Nastavit_Okno) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = Okno;
  }
  if (Proudy != nullptr) {
    si.dwFlags |= STARTF_USESTDHANDLES;
    si.hStdInput = si.hStdOutput = si.hStdError = Proudy;
  }
  // Of the handles that may be inherited, the child gets Proudy alone, whatever else
  // of this process is inheritable.
  STARTUPINFOEXW six{};
  six.StartupInfo = si;
  six.StartupInfo.cb = sizeof six;
  std::vector<char> seznam;
  if (Proudy != nullptr) {
    SIZE_T velikost = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &velikost);
    seznam.resize(velikost);
    six.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(seznam.data());
    if (!InitializeProcThreadAttributeList(six.lpAttributeList, 1, 0, &velikost) ||
        !UpdateProcThreadAttribute(six.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                   &Proudy, sizeof Proudy, nullptr, nullptr)) {
      if (Duvod) *Duvod = Text_Chyby(GetLastError());
      return nullptr;
    }
    Priznaky |= EXTENDED_STARTUPINFO_PRESENT;
  }
  PROCESS_INFORMATION pi{};
  // The program is named besides the line, so the line's first element is never
  // searched for along the path.
  const BOOL ok = CreateProcessW(program.c_str(), radek.data(), nullptr, nullptr,
                                 Proudy != nullptr, Priznaky, nullptr, nullptr,
                                 &six.StartupInfo, &pi);
  const DWORD chyba = GetLastError();
  if (six.lpAttributeList != nullptr) DeleteProcThreadAttributeList(six.lpAttributeList);
  if (!ok) {
    if (Duvod) *Duvod = Text_Chyby(chyba);
    return nullptr;
  }
  CloseHandle(pi.hThread);
  if (Id) *Id = pi.dwProcessId;
  return pi.hProcess;
}

int64_t Spustit_Odpojeny(const std::string& Program, const std::string& Radek, bool Nastavit_Okno,
                         WORD Okno, std::string* Duvod) {
  DWORD id = 0;
  const HANDLE h = Vytvorit_Proces(Program, Radek, Nastavit_Okno, Okno, 0, nullptr, Duvod, &id);
  if (h == nullptr) return 0;
  CloseHandle(h);  // Windows keeps no zombie: nothing to reap
  return static_cast<int64_t>(id);
}

// The arguments quoted by the rules the child splits its command line with.
std::string Prikazovy_Radek(const std::string& Program, const std::vector<std::string>& Argumenty) {
  std::string radek;
  for (const std::string& a : Argumenty.empty() ? std::vector<std::string>{Program} : Argumenty) {
    if (!radek.empty()) radek += ' ';
    radek += Uvozovat_Parametr(a);
  }
  return radek;
}

}  // namespace

int64_t Spustit_Proces(const std::string& Program, const std::vector<std::string>& Argumenty,
                       bool Na_Pozadi, std::string* Duvod) {
  // In the background: its window hidden (a console program gets a hidden console).
  // Windows has no sessions to leave; the hidden window is the nearest to a detached start.
  return Spustit_Odpojeny(Program, Prikazovy_Radek(Program, Argumenty), Na_Pozadi, SW_HIDE, Duvod);
}

int64_t Spustit_Prikazovy_Radek(const std::string& Program, const std::string& Parametry,
                                bool Zobrazit, std::string* Duvod) {
  return Spustit_Odpojeny(Program, "\"" + Program + "\" " + Parametry, true,
                          Zobrazit ? SW_SHOWNORMAL : SW_HIDE, Duvod);
}

int Spustit_A_Pockat(const std::string& Program, const std::vector<std::string>& Argumenty,
                     int Limit_ms) {
  // Standard streams on the NUL device, and no console window of its own.
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
  const HANDLE nul = CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, OPEN_EXISTING, 0, nullptr);
  if (nul == INVALID_HANDLE_VALUE) return -1;
  const HANDLE h = Vytvorit_Proces(Program, Prikazovy_Radek(Program, Argumenty), true, SW_HIDE,
                                   CREATE_NO_WINDOW, nul, nullptr);
  CloseHandle(nul);
  if (h == nullptr) return -1;
  int vysledek = -1;
  const DWORD limit = Limit_ms < 0 ? 0 : static_cast<DWORD>(Limit_ms);
  if (WaitForSingleObject(h, limit) == WAIT_OBJECT_0) {
    DWORD kod = 0;
    if (GetExitCodeProcess(h, &kod)) vysledek = static_cast<int>(kod);
  } else {
    // Still running at the limit: ended, so the caller never hangs on it.
    TerminateProcess(h, 1);
    WaitForSingleObject(h, 5000);
  }
  CloseHandle(h);
  return vysledek;
}

namespace {

// The file name of the process's executable, from the opened handle itself, so the
// name belongs to the very process that would be ended.
bool Jmeno_Programu(HANDLE Proces, std::string& Jmeno) {
  std::wstring buf(32768, L'\0');
  DWORD n = static_cast<DWORD>(buf.size());
  if (!QueryFullProcessImageNameW(Proces, 0, buf.data(), &n) || n == 0) return false;
  buf.resize(n);
  const size_t lomitko = buf.find_last_of(L"\\/");
  if (lomitko != std::wstring::npos) buf.erase(0, lomitko + 1);
  Jmeno = Uzky_Text(buf);
  return true;
}

}  // namespace

int Ukoncit_Proces(int64_t Pid, const std::string& Ocekavany_Nazev) {
  if (Pid <= 0 || Pid > UINT32_MAX) return 3;
  // The handle pins the process: should it end and its id go to another program
  // meanwhile, the handle still names the ended one and nothing else is hit.
  const HANDLE h = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                               static_cast<DWORD>(Pid));
  if (h == nullptr) {
    const DWORD chyba = GetLastError();
    // No such process (an invalid id), or no access to it.
    return (chyba == ERROR_INVALID_PARAMETER || chyba == ERROR_ACCESS_DENIED) ? 3 : 1;
  }
  int vysledek = 0;
  std::string jmeno;
  DWORD kod = 0;
  if (!Jmeno_Programu(h, jmeno) || Velka_Pismena(jmeno) != Velka_Pismena(Ocekavany_Nazev)) {
    vysledek = 3;
  } else if (!GetExitCodeProcess(h, &kod) || kod != STILL_ACTIVE) {
    vysledek = 3;  // it has ended already
  } else if (!TerminateProcess(h, 0)) {
    vysledek = GetLastError() == ERROR_ACCESS_DENIED ? 3 : 2;
  }
  CloseHandle(h);
  return vysledek;
}

}  // namespace platforma
