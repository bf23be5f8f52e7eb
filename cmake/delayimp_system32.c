/* The delay-load hook of the Windows build of the MySQL client library and its login
 * plugins, linked into each (scripts/windows.sh). The library imports Windows' TLS
 * libraries (secur32, crypt32) late, at its first TLS call, and the plugins bcrypt at
 * their first login; the loader would look for them by bare name, the program's folder
 * first, so a file of that name put there would run inside the watchdog. They are
 * Windows' own: taken from the system folder only. */

#include <windows.h>
#include <delayimp.h>

static FARPROC WINAPI Z_Systemove_Slozky(unsigned Udalost, PDelayLoadInfo Info) {
  if (Udalost != dliNotePreLoadLibrary || Info == NULL || Info->szDll == NULL) return NULL;
  /* A library that is not there leaves the import to fail, never to be searched elsewhere. */
  HMODULE h = LoadLibraryExA(Info->szDll, NULL, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (h == NULL) RaiseException(VcppException(ERROR_SEVERITY_ERROR, ERROR_MOD_NOT_FOUND), 0, 0, NULL);
  return (FARPROC)h;
}

PfnDliHook __pfnDliNotifyHook2 = Z_Systemove_Slozky;
/* Defined here too, so the run-time's own pair of hooks is not linked in beside these. */
PfnDliHook __pfnDliFailureHook2 = NULL;
