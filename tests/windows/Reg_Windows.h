#pragma once
// Wine's (or Windows') own reg.exe for the tests that write registry keys, as an
// administrator would with "wine reg add".

#include <windows.h>

#include <string>

#include "platform/Pomocne_Windows.h"

namespace test {

// Runs one of the system's own tools (reg.exe) with the arguments (cp1250) and
// gives its exit code; -1 when it could not be run or did not end within a minute.
inline int Spustit_Nastroj_Systemu(const wchar_t* Nastroj, const std::string& Argumenty) {
  wchar_t system[MAX_PATH];
  if (GetSystemDirectoryW(system, MAX_PATH) == 0) return -1;
  const std::wstring program = std::wstring(system) + L"\\" + Nastroj;
  std::wstring radek = L"\"" + program + L"\" " + platforma::Siroky_Text(Argumenty);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), radek.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi))
    return -1;
  DWORD kod = static_cast<DWORD>(-1);
  if (WaitForSingleObject(pi.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(pi.hProcess, &kod);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return static_cast<int>(kod);
}

inline int Spustit_Reg(const std::string& Argumenty) { return Spustit_Nastroj_Systemu(L"reg.exe", Argumenty); }

}  // namespace test
