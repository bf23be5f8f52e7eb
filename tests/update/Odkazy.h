#pragma once
// Links made for real in the update tests: a symbolic link on both systems and, on
// Windows, a junction (a mount point, which any user may make). Either may point to
// something that does not exist. Wine 8 makes neither (its CreateSymbolicLinkW reports
// success and makes nothing, a reparse point is refused): Vytvorit_Odkaz then says so,
// and a test skips what it cannot cause.

#include <filesystem>
#include <string>
#include <system_error>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#include <winioctl.h>

#include <vector>
#endif

namespace test {

// Whether the entry itself (not what it points to) stands in its folder's listing.
inline bool Polozka_Je(const std::filesystem::path& Cesta) {
  std::error_code e;
  for (std::filesystem::directory_iterator it(Cesta.parent_path(), e), konec; !e && it != konec; it.increment(e))
    if (it->path().filename() == Cesta.filename()) return true;
  return false;
}

enum class Druh_Odkazu { Na_Soubor, Na_Adresar, Spojeni };

// Makes Odkaz point to Cil (an absolute path); false when the system refuses.
inline bool Vytvorit_Odkaz(const std::filesystem::path& Odkaz, const std::filesystem::path& Cil, Druh_Odkazu Druh) {
#ifdef _WIN32
  if (Druh != Druh_Odkazu::Spojeni) {
    const DWORD priznaky = (Druh == Druh_Odkazu::Na_Adresar ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0) |
                           0x2;  // SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE
    return CreateSymbolicLinkW(Odkaz.c_str(), Cil.c_str(), priznaky) != 0 && Polozka_Je(Odkaz);
  }
  // A junction: an empty folder whose reparse point names the target's NT path.
  if (!CreateDirectoryW(Odkaz.c_str(), nullptr)) return false;
  const std::wstring tisk = Cil.wstring(), nahrada = L"\\??\\" + tisk;
  const size_t data = (nahrada.size() + 1 + tisk.size() + 1) * sizeof(wchar_t);
  std::vector<BYTE> b(16 + data, 0);
  auto slovo = [&b](size_t Kde, WORD Hodnota) { memcpy(b.data() + Kde, &Hodnota, sizeof Hodnota); };
  const DWORD znacka = IO_REPARSE_TAG_MOUNT_POINT;
  memcpy(b.data(), &znacka, sizeof znacka);
  slovo(4, static_cast<WORD>(8 + data));                               // ReparseDataLength
  slovo(8, 0);                                                          // SubstituteNameOffset
  slovo(10, static_cast<WORD>(nahrada.size() * sizeof(wchar_t)));     // SubstituteNameLength
  slovo(12, static_cast<WORD>((nahrada.size() + 1) * sizeof(wchar_t)));  // PrintNameOffset
  slovo(14, static_cast<WORD>(tisk.size() * sizeof(wchar_t)));        // PrintNameLength
  memcpy(b.data() + 16, nahrada.c_str(), (nahrada.size() + 1) * sizeof(wchar_t));
  memcpy(b.data() + 16 + (nahrada.size() + 1) * sizeof(wchar_t), tisk.c_str(), (tisk.size() + 1) * sizeof(wchar_t));
  const HANDLE h = CreateFileW(Odkaz.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD vraceno = 0;
  const bool ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, b.data(), static_cast<DWORD>(b.size()), nullptr, 0,
                                  &vraceno, nullptr) != 0;
  CloseHandle(h);
  if (!ok) RemoveDirectoryW(Odkaz.c_str());
  return ok && Polozka_Je(Odkaz);
#else
  std::error_code e;
  if (Druh == Druh_Odkazu::Na_Soubor)
    std::filesystem::create_symlink(Cil, Odkaz, e);
  else
    std::filesystem::create_directory_symlink(Cil, Odkaz, e);
  return !e;
#endif
}

}  // namespace test
