/* The yardstick of the Windows watchdog's memory: a bare Win32 program that shows one
 * popup window with one line of bold text (in the watchdog's font, MS Sans Serif of 8
 * points) and waits, nothing else. Built with MinGW by scripts/bench.sh; it imports
 * kernel32, user32, gdi32 and Windows' own C run-time. Runs until it is ended. */

#include <windows.h>

static HFONT Pismo;

static LRESULT CALLBACK Procedura(HWND h, UINT Zprava, WPARAM w, LPARAM l) {
  if (Zprava == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    HGDIOBJ Puvodni = SelectObject(dc, Pismo);
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 8, 8, L"Trivasto", 8);
    SelectObject(dc, Puvodni);
    EndPaint(h, &ps);
    return 0;
  }
  if (Zprava == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcW(h, Zprava, w, l);
}

int WINAPI wWinMain(HINSTANCE Modul, HINSTANCE Predchozi, PWSTR Prikaz, int Zobrazit) {
  (void)Predchozi;
  (void)Prikaz;
  Pismo = CreateFontW(-11, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                      OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                      DEFAULT_PITCH | FF_SWISS, L"MS Sans Serif");
  WNDCLASSW Trida = {0};
  Trida.lpfnWndProc = Procedura;
  Trida.hInstance = Modul;
  Trida.hCursor = LoadCursorW(NULL, MAKEINTRESOURCEW(32512));
  Trida.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  Trida.lpszClassName = L"Holy_Win32";
  if (!RegisterClassW(&Trida)) return 1;
  HWND Okno = CreateWindowExW(0, L"Holy_Win32", L"Trivasto", WS_POPUP | WS_BORDER, 100, 100,
                              300, 40, NULL, NULL, Modul, NULL);
  if (Okno == NULL) return 1;
  ShowWindow(Okno, Zobrazit);
  UpdateWindow(Okno);
  MSG m;
  while (GetMessageW(&m, NULL, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return 0;
}
