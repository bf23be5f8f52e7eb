// Starting and ending processes on Windows.

#include "platform/Platforma.h"
#include "platform/Prikaz.h"

#include <algorithm>
#include <cwctype>
#include <thread>
#include <utility>
#include <vector>

#include "platform/Pomocne_Windows.h"  // windows.h first

#include <tlhelp32.h>

#include "util/Rutiny.h"
#include "util/Text.h"

namespace platforma {

namespace {

// The flag that starts a program outside this process's job object (a scheduled task
// runs in one, and stopping the task ends every process in it). Asked for always: where
// there is no job it changes nothing, and a job that lets no child go fails the start
// with ERROR_ACCESS_DENIED, after which the program is started inside (Vytvorit_Proces).
// The job is not asked first: Wine does not tell a process it was put into afterwards
// that it runs in one. A job that lets every child go silently needs no flag.
DWORD Mimo_Ulohu() {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
  if (QueryInformationJobObject(nullptr, JobObjectExtendedLimitInformation, &info, sizeof info,
                                nullptr) &&
      (info.BasicLimitInformation.LimitFlags & JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK))
    return 0;
  return CREATE_BREAKAWAY_FROM_JOB;
}

// CreateProcessW as asked; a job further out that lets no child go refuses the breakaway
// (ERROR_ACCESS_DENIED), and the program is then started inside it. ERROR_SUCCESS, or the
// system's error of the start.
DWORD Vytvorit(const wchar_t* Program, std::wstring& Radek, bool Dedit, DWORD Priznaky, void* Prostredi,
               const wchar_t* Slozka, STARTUPINFOW& Si, PROCESS_INFORMATION& Pi) {
  BOOL ok = CreateProcessW(Program, Radek.data(), nullptr, nullptr, Dedit, Priznaky, Prostredi, Slozka,
                           &Si, &Pi);
  DWORD chyba = ok ? ERROR_SUCCESS : GetLastError();
  if (!ok && chyba == ERROR_ACCESS_DENIED && (Priznaky & CREATE_BREAKAWAY_FROM_JOB)) {
    ok = CreateProcessW(Program, Radek.data(), nullptr, nullptr, Dedit, Priznaky & ~CREATE_BREAKAWAY_FROM_JOB,
                        Prostredi, Slozka, &Si, &Pi);
    chyba = ok ? ERROR_SUCCESS : GetLastError();
  }
  return chyba;
}

// CreateProcessW with the command line as it stands: the caller's environment, the
// folder Slozka (the caller's when empty); the window shown normally or hidden as asked,
// or left to the program's own choice. No handle is inherited but the standard ones
// given in Proudy. The process's handle, or nullptr with the system's reason in Duvod
// when given.
HANDLE Vytvorit_Proces(const std::string& Program, const std::string& Radek, bool Nastavit_Okno,
                       WORD Okno, DWORD Priznaky, HANDLE Proudy, std::string* Duvod,
                       DWORD* Id = nullptr, const std::string& Slozka = std::string()) {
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
  // A current folder is limited to the classic length: a longer one is not set, and the
  // program finds its files by its own path.
  std::wstring slozka = Siroky_Text(Slozka);
  for (wchar_t& c : slozka)
    if (c == L'/') c = L'\\';
  if (slozka.size() >= MAX_PATH - 1) slozka.clear();
  // The program is named besides the line, so the line's first element is never
  // searched for along the path.
  const DWORD chyba = Vytvorit(program.c_str(), radek, Proudy != nullptr, Priznaky, nullptr,
                               slozka.empty() ? nullptr : slozka.c_str(), six.StartupInfo, pi);
  if (six.lpAttributeList != nullptr) DeleteProcThreadAttributeList(six.lpAttributeList);
  if (chyba != ERROR_SUCCESS) {
    if (Duvod) *Duvod = Text_Chyby(chyba);
    return nullptr;
  }
  CloseHandle(pi.hThread);
  if (Id) *Id = pi.dwProcessId;
  return pi.hProcess;
}

int64_t Spustit_Odpojeny(const std::string& Program, const std::string& Radek, bool Nastavit_Okno,
                         WORD Okno, std::string* Duvod, const std::string& Slozka) {
  DWORD id = 0;
  const HANDLE h = Vytvorit_Proces(Program, Radek, Nastavit_Okno, Okno, Mimo_Ulohu(), nullptr,
                                   Duvod, &id, Slozka);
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
                       bool Na_Pozadi, std::string* Duvod, const std::string& Slozka) {
  // In the background: its window hidden (a console program gets a hidden console).
  // Windows has no sessions to leave; the hidden window is the nearest to a detached start.
  return Spustit_Odpojeny(Program, Prikazovy_Radek(Program, Argumenty), Na_Pozadi, SW_HIDE, Duvod,
                          Slozka);
}

int64_t Spustit_Prikazovy_Radek(const std::string& Program, const std::string& Parametry,
                                bool Zobrazit, std::string* Duvod, const std::string& Slozka) {
  return Spustit_Odpojeny(Program, "\"" + Program + "\" " + Parametry, true,
                          Zobrazit ? SW_SHOWNORMAL : SW_HIDE, Duvod, Slozka);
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

bool Spustit_Prikaz_Na_Pozadi(const std::string& Prikaz, const TPromenne_Prostredi& Promenne,
                              int Limit_ms, std::function<void(const std::string&)> Po_Konci,
                              std::string& Duvod) {
  HANDLE uloha = nullptr;
  PROCESS_INFORMATION pi{};
  try {
    // The caller's environment without the names given (case aside, as Windows compares
    // them), then those names; each entry ended by a zero, the block by another.
    std::vector<std::wstring> nazvy;
    std::wstring blok;
    for (const auto& [Nazev, Hodnota] : Promenne) {
      nazvy.push_back(Siroky_Text(Nazev) + L"=");
      blok += nazvy.back() + Siroky_Text(Hodnota);
      blok.push_back(L'\0');
    }
    if (wchar_t* puvodni = GetEnvironmentStringsW()) {
      for (const wchar_t* e = puvodni; *e; e += wcslen(e) + 1) {
        const std::wstring_view polozka(e);
        bool nahrazena = false;
        for (const std::wstring& n : nazvy)
          nahrazena = nahrazena ||
                      (polozka.size() >= n.size() &&
                       std::equal(n.begin(), n.end(), polozka.begin(), [](wchar_t a, wchar_t b) {
                         return std::towupper(a) == std::towupper(b);
                       }));
        if (!nahrazena) {
          blok += polozka;
          blok.push_back(L'\0');
        }
      }
      FreeEnvironmentStringsW(puvodni);
    }
    blok.push_back(L'\0');
    std::wstring radek = Siroky_Text(Prikaz);  // CreateProcessW may write into it
    radek.push_back(L'\0');
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_HIDE;
    // Suspended until it is in its job, so nothing it starts escapes the limit's end.
    DWORD priznaky = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED | Mimo_Ulohu();
    const DWORD chyba = Vytvorit(nullptr, radek, false, priznaky, blok.data(), nullptr, si, pi);
    if (chyba != ERROR_SUCCESS) {
      Duvod = Text_Chyby(chyba);
      return false;
    }
    uloha = CreateJobObjectW(nullptr, nullptr);
    if (uloha != nullptr && !AssignProcessToJobObject(uloha, pi.hProcess)) {
      CloseHandle(uloha);  // a job that allows no inner one: the process alone is ended
      uloha = nullptr;
    }
    ResumeThread(pi.hThread);
    CloseHandle(pi.hThread);
    const HANDLE proces = pi.hProcess;
    std::thread([proces, uloha, Limit_ms, Po_Konci = std::move(Po_Konci)] {
      bool ukoncen = false;
      DWORD kod = 0;
      if (WaitForSingleObject(proces, Limit_ms < 0 ? 0 : static_cast<DWORD>(Limit_ms)) !=
          WAIT_OBJECT_0) {
        if (uloha == nullptr || !TerminateJobObject(uloha, 1)) TerminateProcess(proces, 1);
        WaitForSingleObject(proces, 5000);
        ukoncen = true;
      } else if (!GetExitCodeProcess(proces, &kod)) {
        kod = 0;
      }
      CloseHandle(proces);
      if (uloha != nullptr) CloseHandle(uloha);
      Ohlasit_Konec_Prikazu(Po_Konci, ukoncen, Limit_ms, static_cast<int>(kod), 0);
    }).detach();
    return true;
  } catch (...) {
    // No thread to be had: the command runs on unwatched.
    if (pi.hProcess != nullptr) return true;
    Duvod = Text_Chyby(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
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

// ProcessBasicInformation of NtQueryInformationProcess, as the system lays it out.
struct TZakladni_Informace {
  LONG ExitStatus;
  PVOID PebBaseAddress;
  ULONG_PTR AffinityMask;
  LONG BasePriority;
  ULONG_PTR UniqueProcessId;
  ULONG_PTR InheritedFromUniqueProcessId;
};
using TNtQueryInformationProcess = LONG(WINAPI*)(HANDLE, ULONG, PVOID, ULONG, PULONG);

// The system's query of a process, looked up once; null where ntdll has none.
TNtQueryInformationProcess Dotaz_Procesu() {
  static const auto dotaz = reinterpret_cast<TNtQueryInformationProcess>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
  return dotaz;
}

bool Zakladni_Informace(HANDLE Proces, TZakladni_Informace& Info) {
  const auto dotaz = Dotaz_Procesu();
  ULONG delka = 0;
  return dotaz != nullptr && dotaz(Proces, 0, &Info, sizeof Info, &delka) >= 0;
}

template <typename T>
bool Precist_Pamet(HANDLE Proces, const void* Adresa, T& Hodnota) {
  SIZE_T precteno = 0;
  return ReadProcessMemory(Proces, Adresa, &Hodnota, sizeof Hodnota, &precteno) &&
         precteno == sizeof Hodnota;
}

// The command line the process was started with, from its own memory (the process
// environment block of a 64-bit process: its parameters at 0x20, the line at 0x70 of
// those). Needs PROCESS_QUERY_INFORMATION and PROCESS_VM_READ; false without them.
bool Prikazovy_Radek_Procesu(HANDLE Proces, std::wstring& Radek) {
  TZakladni_Informace info{};
  if (!Zakladni_Informace(Proces, info) || info.PebBaseAddress == nullptr) return false;
  ULONG_PTR parametry = 0;
  if (!Precist_Pamet(Proces, static_cast<const char*>(info.PebBaseAddress) + 0x20, parametry) ||
      parametry == 0)
    return false;
  struct {
    USHORT Length;
    USHORT MaximumLength;
    ULONG Zarovnani;
    ULONG_PTR Buffer;
  } text{};
  if (!Precist_Pamet(Proces, reinterpret_cast<const void*>(parametry + 0x70), text) ||
      text.Buffer == 0 || text.Length % 2 != 0)
    return false;
  Radek.assign(text.Length / 2, L'\0');
  SIZE_T precteno = 0;
  return text.Length == 0 ||
         (ReadProcessMemory(Proces, reinterpret_cast<const void*>(text.Buffer), Radek.data(),
                            text.Length, &precteno) &&
          precteno == text.Length);
}

// The command line through the limited right alone (Windows 8.1 and later), which an
// elevated process of the same user grants a normal one; false where the system does
// not know the request.
bool Prikazovy_Radek_Omezene(HANDLE Proces, std::wstring& Radek) {
  const auto dotaz = Dotaz_Procesu();
  if (dotaz == nullptr) return false;
  constexpr ULONG kProcessCommandLineInformation = 60;
  std::vector<ULONG_PTR> buf(8192);  // aligned for the text's header at its start
  ULONG delka = 0;
  if (dotaz(Proces, kProcessCommandLineInformation, buf.data(),
            static_cast<ULONG>(buf.size() * sizeof(ULONG_PTR)), &delka) < 0)
    return false;
  struct TText {  // UNICODE_STRING as the system lays it out
    USHORT Length;
    USHORT MaximumLength;
    PWSTR Buffer;
  };
  const auto* text = reinterpret_cast<const TText*>(buf.data());
  if (text->Buffer == nullptr || text->Length % 2 != 0) return false;
  Radek.assign(text->Buffer, text->Length / 2);
  return true;
}

// The file name the system's list of processes gives for Pid (a process that cannot be
// opened is still listed by name); empty when it is not listed.
std::string Jmeno_Ze_Seznamu(DWORD Pid) {
  const HANDLE snimek = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snimek == INVALID_HANDLE_VALUE) return {};
  std::string jmeno;
  PROCESSENTRY32W polozka{};
  polozka.dwSize = sizeof polozka;
  for (BOOL ok = Process32FirstW(snimek, &polozka); ok; ok = Process32NextW(snimek, &polozka))
    if (polozka.th32ProcessID == Pid) {
      jmeno = Uzky_Text(polozka.szExeFile);
      break;
    }
  CloseHandle(snimek);
  return jmeno;
}

void Rozdelit_Radek(const std::wstring& Radek, std::vector<std::string>& Argumenty) {
  for (const std::wstring& w : Slova_Prikazoveho_Radku(Radek)) Argumenty.push_back(Uzky_Text(w));
}

int64_t Milisekundy(const FILETIME& Cas) {
  return static_cast<int64_t>((static_cast<uint64_t>(Cas.dwHighDateTime) << 32 | Cas.dwLowDateTime) /
                              10000);
}

bool Skoncil(HANDLE Proces) { return WaitForSingleObject(Proces, 0) == WAIT_OBJECT_0; }

// Otevrit_Proces without naming a process that cannot be opened (4 leaves Proces empty).
int Otevrit(DWORD pid, TProces& Proces) {
  Proces = TProces();
  // The handle pins the process: while it is open, the id cannot pass to another one.
  const HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE, pid);
  if (h == nullptr) {
    const DWORD chyba = GetLastError();
    if (chyba == ERROR_INVALID_PARAMETER) return 3;
    return chyba == ERROR_ACCESS_DENIED ? 4 : 1;
  }
  const int64_t Pid = pid;
  TProces p;
  p.Pid = Pid;
  p.Drzeni = reinterpret_cast<intptr_t>(h);
  if (Skoncil(h)) return 3;
  Jmeno_Programu(h, p.Jmeno);
  p.Kratke_Jmeno = p.Jmeno;
  FILETIME vznik{}, konec{}, jadro{}, uzivatel{}, ted{};
  if (GetProcessTimes(h, &vznik, &konec, &jadro, &uzivatel)) {
    GetSystemTimeAsFileTime(&ted);
    p.Start_ms = Milisekundy(vznik);
    p.Vek_ms = std::max<int64_t>(0, Milisekundy(ted) - p.Start_ms);
  }
  TZakladni_Informace info{};
  if (Zakladni_Informace(h, info)) p.Rodic = static_cast<int64_t>(info.InheritedFromUniqueProcessId);
  // The command line needs more rights, which a process of another user or a higher
  // level withholds: a second handle, opened while the first pins the id.
  std::wstring radek;
  if (!Prikazovy_Radek_Omezene(h, radek)) {
    if (const HANDLE q = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, pid)) {
      if (!Prikazovy_Radek_Procesu(q, radek)) radek.clear();
      CloseHandle(q);
    }
  }
  if (!radek.empty()) Rozdelit_Radek(radek, p.Argumenty);
  Proces = std::move(p);
  return 0;
}

}  // namespace

void Zavrit_Drzeni_Procesu(intptr_t Drzeni) { CloseHandle(reinterpret_cast<HANDLE>(Drzeni)); }

int Otevrit_Proces(int64_t Pid, TProces& Proces) {
  Proces = TProces();
  if (Pid <= 0 || Pid > UINT32_MAX) return 3;
  const DWORD pid = static_cast<DWORD>(Pid);
  const int vysledek = Otevrit(pid, Proces);
  if (vysledek == 4) {
    // Not to be opened (a service's, another session's), but still named by the list of
    // processes. Should it end and its id pass on meanwhile, the name is the newcomer's,
    // and the one refused is gone anyway.
    Proces.Pid = Pid;
    Proces.Jmeno = Jmeno_Ze_Seznamu(pid);
    Proces.Kratke_Jmeno = Proces.Jmeno;
  }
  return vysledek;
}

bool Procesy_Programu(const std::string& Nazev, std::vector<TProces>& Procesy) {
  Procesy.clear();
  const HANDLE snimek = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snimek == INVALID_HANDLE_VALUE) return false;
  std::vector<PROCESSENTRY32W> nalezene;
  PROCESSENTRY32W polozka{};
  polozka.dwSize = sizeof polozka;
  BOOL ok = Process32FirstW(snimek, &polozka);
  const bool precteno = ok != FALSE;
  for (; ok; ok = Process32NextW(snimek, &polozka))
    if (Velka_Pismena(Uzky_Text(polozka.szExeFile)) == Velka_Pismena(Nazev)) nalezene.push_back(polozka);
  CloseHandle(snimek);
  for (const PROCESSENTRY32W& n : nalezene) {
    TProces p;
    const int otevreno = Otevrit(n.th32ProcessID, p);
    if (otevreno == 3) continue;  // ended meanwhile
    if (otevreno != 0) {
      // Listed, but not to be opened: what the list tells.
      p.Pid = n.th32ProcessID;
      p.Rodic = n.th32ParentProcessID;
    }
    p.Jmeno = p.Kratke_Jmeno = Uzky_Text(n.szExeFile);
    // Only looked at: the handle is not kept.
    if (p.Drzeni != -1) Zavrit_Drzeni_Procesu(std::exchange(p.Drzeni, -1));
    Procesy.push_back(std::move(p));
  }
  return precteno;
}

bool Proces_Je_Program(const TProces& Proces, const std::string& Nazev) {
  return !Proces.Jmeno.empty() && Velka_Pismena(Proces.Jmeno) == Velka_Pismena(Nazev);
}

int Ukoncit_Otevreny_Proces(TProces& Proces) {
  if (Proces.Drzeni == -1) return 3;
  const HANDLE h = reinterpret_cast<HANDLE>(Proces.Drzeni);
  if (Skoncil(h)) return 3;
  // Opened by its id while the held handle keeps that id on this very process.
  const HANDLE t = OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(Proces.Pid));
  DWORD chyba = ERROR_SUCCESS;
  if (t == nullptr || !TerminateProcess(t, 0)) chyba = GetLastError();
  if (t != nullptr) CloseHandle(t);
  if (chyba == ERROR_SUCCESS) return 0;
  if (Skoncil(h)) return 3;
  return chyba == ERROR_ACCESS_DENIED ? 4 : 2;
}

bool Proces_Skoncil(const TProces& Proces) {
  return Proces.Drzeni == -1 || Skoncil(reinterpret_cast<HANDLE>(Proces.Drzeni));
}

}  // namespace platforma
