// The finishing program of the update tests on Windows: writes its arguments (UTF-8),
// one a line, into spusteno.txt beside itself, whole or not at all.

#include <windows.h>

#include <string>

int wmain(int argc, wchar_t** argv) {
  std::wstring slozka(32768, L'\0');
  const DWORD n = GetModuleFileNameW(nullptr, slozka.data(), static_cast<DWORD>(slozka.size()));
  if (n == 0 || n >= slozka.size()) return 1;
  slozka.resize(n);
  slozka.resize(slozka.find_last_of(L"\\/") + 1);
  std::string obsah;
  for (int i = 1; i < argc; ++i) {
    const int d = WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, nullptr, 0, nullptr, nullptr);
    std::string a(d > 0 ? d - 1 : 0, '\0');
    if (d > 1) WideCharToMultiByte(CP_UTF8, 0, argv[i], -1, a.data(), d, nullptr, nullptr);
    obsah += a + "\n";
  }
  const std::wstring docasny = slozka + L"spusteno.txt.tmp";
  const HANDLE h = CreateFileW(docasny.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return 1;
  DWORD zapsano = 0;
  const bool ok = WriteFile(h, obsah.data(), static_cast<DWORD>(obsah.size()), &zapsano, nullptr) &&
                  zapsano == obsah.size();
  CloseHandle(h);
  if (!ok) return 1;
  return MoveFileExW(docasny.c_str(), (slozka + L"spusteno.txt").c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
