/* A DLL under the name of one of Windows' own (secur32.dll) that someone has put into a
 * program's folder. Loaded, it leaves a file beside itself: "NAME.dll.nactena". */

#include <windows.h>

BOOL WINAPI DllMain(HINSTANCE Instance, DWORD Duvod, LPVOID Rezerva) {
  (void)Rezerva;
  if (Duvod == DLL_PROCESS_ATTACH) {
    wchar_t cesta[MAX_PATH + 16];
    const DWORD n = GetModuleFileNameW(Instance, cesta, MAX_PATH);
    if (n > 0 && n < MAX_PATH) {
      lstrcatW(cesta, L".nactena");
      const HANDLE f = CreateFileW(cesta, GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
      if (f != INVALID_HANDLE_VALUE) CloseHandle(f);
    }
  }
  return TRUE;
}
