#include "platform/Pomocne_Windows.h"

#include <sddl.h>
#include <fcntl.h>
#include <io.h>

#include "util/Text.h"

namespace platforma {

std::wstring Siroky_Text(const std::string& Cp1250) {
  // The program's own cp1250 table, so both systems map every byte alike.
  const std::string utf8 = Cp1250_Na_Utf8(Cp1250);
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()),
                                    nullptr, 0);
  if (n <= 0) return {};
  std::wstring w(static_cast<size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), w.data(), n);
  return w;
}

std::string Utf8_Text(const wchar_t* Text, size_t Delka) {
  if (Delka == 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, Text, static_cast<int>(Delka), nullptr, 0,
                                    nullptr, nullptr);
  if (n <= 0) return {};
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, Text, static_cast<int>(Delka), utf8.data(), n, nullptr,
                      nullptr);
  return utf8;
}

std::string Uzky_Text(const wchar_t* Text, size_t Delka) {
  return Utf8_Na_Cp1250(Utf8_Text(Text, Delka));
}

std::wstring Siroka_Cesta(const std::string& Cp1250) {
  std::wstring w = Siroky_Text(Cp1250);
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  if (w.size() == 2 && w[1] == L':') w += L'\\';
  return w;
}

int Otevrit_Popisovac(const std::string& Cesta, DWORD Pristup, DWORD Sdileni, DWORD Vytvoreni,
                      int Priznaky_CRT) {
  if (Cesta.empty()) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return -1;
  }
  // Handles are not inherited: a started program gets none of ours.
  const HANDLE h = CreateFileW(Siroka_Cesta(Cesta).c_str(), Pristup, Sdileni, nullptr, Vytvoreni,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    SetLastError(ERROR_INVALID_FUNCTION);
    return -1;
  }
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), Priznaky_CRT | _O_BINARY);
  if (fd < 0) {
    CloseHandle(h);
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
  }
  return fd;
}

TJen_Vlastnik::TJen_Vlastnik() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  DWORD delka = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &delka);
  std::string buf(delka, '\0');
  wchar_t* sid = nullptr;
  if (delka > 0 && GetTokenInformation(token, TokenUser, buf.data(), delka, &delka) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &sid)) {
    // A protected list (nothing inherited from the folder above) with one entry: the
    // user, full control, passed on to files and folders made inside.
    const std::wstring sddl = std::wstring(L"D:P(A;OICI;FA;;;") + sid + L")";
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &popisovac_, nullptr))
      popisovac_ = nullptr;
    LocalFree(sid);
  }
  CloseHandle(token);
  atributy_.nLength = sizeof atributy_;
  atributy_.lpSecurityDescriptor = popisovac_;
  atributy_.bInheritHandle = FALSE;
}

TJen_Vlastnik::~TJen_Vlastnik() {
  if (popisovac_ != nullptr) LocalFree(popisovac_);
}

bool Chyba_Chybejici_Polozky(DWORD Chyba) {
  return Chyba == ERROR_FILE_NOT_FOUND || Chyba == ERROR_PATH_NOT_FOUND ||
         Chyba == ERROR_INVALID_NAME || Chyba == ERROR_BAD_NETPATH ||
         Chyba == ERROR_BAD_PATHNAME || Chyba == ERROR_INVALID_DRIVE ||
         Chyba == ERROR_FILENAME_EXCED_RANGE || Chyba == ERROR_DIRECTORY;
}

}  // namespace platforma
