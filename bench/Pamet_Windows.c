/* The memory of running Windows processes as Windows reports it, for the benchmark of the
 * Windows watchdog (bench_hlidac --wine); built with MinGW by scripts/bench.sh.
 *
 *   pamet_windows.exe NAME     one line per process of that file name (any letter case):
 *                              "pid working_set peak_working_set" in bytes, from
 *                              GetProcessMemoryInfo (Wine fills both from the Linux
 *                              process's VmRSS and VmHWM; its private bytes read 0 there)
 *   pamet_windows.exe --moduly PID
 *                              the file names of the modules loaded in that process, one a
 *                              line (EnumProcessModulesEx)
 *   pamet_windows.exe          the computer's name (GetComputerNameW), as the program sees it
 *
 * Exit code 0, or 1 when no process of that name runs or a query fails. */

#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>
#include <stdio.h>
#include <wchar.h>

static int Jmeno_Pocitace(void) {
  wchar_t Jmeno[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD Delka = MAX_COMPUTERNAME_LENGTH + 1;
  char Utf8[4 * (MAX_COMPUTERNAME_LENGTH + 1)];
  if (!GetComputerNameW(Jmeno, &Delka)) return 1;
  if (!WideCharToMultiByte(CP_UTF8, 0, Jmeno, -1, Utf8, sizeof Utf8, NULL, NULL)) return 1;
  printf("%s\n", Utf8);
  return 0;
}

static int Moduly(DWORD Id) {
  HANDLE h = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, Id);
  if (h == NULL) return 1;
  HMODULE Seznam[1024];
  DWORD Bajtu = 0;
  int ok = EnumProcessModulesEx(h, Seznam, sizeof Seznam, &Bajtu, LIST_MODULES_ALL);
  for (DWORD i = 0; ok && i < Bajtu / sizeof(HMODULE) && i < 1024; ++i) {
    wchar_t Jmeno[MAX_PATH];
    char Utf8[4 * MAX_PATH];
    if (GetModuleBaseNameW(h, Seznam[i], Jmeno, MAX_PATH) > 0 &&
        WideCharToMultiByte(CP_UTF8, 0, Jmeno, -1, Utf8, sizeof Utf8, NULL, NULL))
      printf("%s\n", Utf8);
  }
  CloseHandle(h);
  return ok ? 0 : 1;
}

int wmain(int argc, wchar_t** argv) {
  if (argc < 2) return Jmeno_Pocitace();
  if (argc == 3 && wcscmp(argv[1], L"--moduly") == 0) return Moduly((DWORD)_wtol(argv[2]));
  HANDLE Snimek = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (Snimek == INVALID_HANDLE_VALUE) return 1;
  PROCESSENTRY32W Proces;
  Proces.dwSize = sizeof Proces;
  int Nalezeno = 0;
  for (BOOL Dalsi = Process32FirstW(Snimek, &Proces); Dalsi;
       Dalsi = Process32NextW(Snimek, &Proces)) {
    if (_wcsicmp(Proces.szExeFile, argv[1]) != 0) continue;
    HANDLE h = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_VM_READ, FALSE,
                           Proces.th32ProcessID);
    if (h == NULL) continue;
    PROCESS_MEMORY_COUNTERS Pamet;
    if (GetProcessMemoryInfo(h, &Pamet, sizeof Pamet)) {
      printf("%lu %llu %llu\n", (unsigned long)Proces.th32ProcessID,
             (unsigned long long)Pamet.WorkingSetSize,
             (unsigned long long)Pamet.PeakWorkingSetSize);
      ++Nalezeno;
    }
    CloseHandle(h);
  }
  CloseHandle(Snimek);
  return Nalezeno > 0 ? 0 : 1;
}
