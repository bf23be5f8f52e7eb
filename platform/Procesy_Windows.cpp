// Starting and ending processes on Windows.

#include "platform/Platforma.h"

#include "platform/Pomocne_Windows.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace platforma {

namespace {

// CreateProcessW with the command line as it stands: no handle is inherited, the
// caller's environment and directory; the window shown normally or hidden as asked,
// or left to the program's own choice.
int64_t Vytvorit_Proces(const std::string& Program, const std::string& Radek, bool Nastavit_Okno,
                        WORD Okno) {
  if (Program.empty()) return 0;
  const std::wstring program = Siroka_Cesta(Program);
  std::wstring radek = Siroky_Text(Radek);  // CreateProcessW may write into it
  radek.push_back(L'\0');
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (Nastavit_Okno) {
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = Okno;
  }
  PROCESS_INFORMATION pi{};
  // The program is named besides the line, so the line's first element is never
  // searched for along the path.
  if (!CreateProcessW(program.c_str(), radek.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi))
    return 0;
  CloseHandle(pi.hThread);
  CloseHandle(pi.hProcess);
  return static_cast<int64_t>(pi.dwProcessId);
}

}  // namespace

int64_t Spustit_Proces(const std::string& Program, const std::vector<std::string>& Argumenty,
                       bool Na_Pozadi) {
  // The arguments quoted by the rules the child splits its command line with.
  std::string radek;
  for (const std::string& a : Argumenty.empty() ? std::vector<std::string>{Program} : Argumenty) {
    if (!radek.empty()) radek += ' ';
    radek += Uvozovat_Parametr(a);
  }
  // In the background: its window hidden (a console program gets a hidden console).
  return Vytvorit_Proces(Program, radek, Na_Pozadi, SW_HIDE);
}

int64_t Spustit_Prikazovy_Radek(const std::string& Program, const std::string& Parametry,
                                bool Zobrazit) {
  return Vytvorit_Proces(Program, "\"" + Program + "\" " + Parametry, true,
                         Zobrazit ? SW_SHOWNORMAL : SW_HIDE);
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
