#pragma once
// What the Windows files of the platform share: texts at the border (cp1250 inside,
// UTF-16 for the W functions) and files opened as C run-time descriptors, which the
// rest of the program holds as plain ints.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace platforma {

std::wstring Siroky_Text(const std::string& Cp1250);
// UTF-16 of Windows as UTF-8, and as the program's cp1250.
std::string Utf8_Text(const wchar_t* Text, size_t Delka);
inline std::string Utf8_Text(const std::wstring& Text) { return Utf8_Text(Text.data(), Text.size()); }
std::string Uzky_Text(const wchar_t* Text, size_t Delka);
inline std::string Uzky_Text(const std::wstring& Text) { return Uzky_Text(Text.data(), Text.size()); }

// A path for the W functions: '/' becomes '\', and a bare drive ("C:") its root ("C:\"),
// which is what the program means by it (the drive as the top of a path).
std::wstring Siroka_Cesta(const std::string& Cp1250);

// Opens the file with CreateFileW and hands the handle to a C run-time descriptor
// (O_BINARY plus Priznaky_CRT). Only a file on disk is accepted: a pipe, a console or a
// device under the name is closed again. -1 on failure, GetLastError() then tells why.
int Otevrit_Popisovac(const std::string& Cesta, DWORD Pristup, DWORD Sdileni, DWORD Vytvoreni,
                      int Priznaky_CRT);

// Access for this process's user alone (full control, inherited by what a folder made
// with it holds), for a file or folder that may hold secrets from its first byte: the
// security attributes to create it with. Empty (Platne() false) when the user cannot be
// told; the caller then refuses rather than make the entry open to others.
class TJen_Vlastnik {
 public:
  TJen_Vlastnik();
  ~TJen_Vlastnik();
  TJen_Vlastnik(const TJen_Vlastnik&) = delete;
  TJen_Vlastnik& operator=(const TJen_Vlastnik&) = delete;
  bool Platne() const { return popisovac_ != nullptr; }
  SECURITY_ATTRIBUTES* Atributy() { return Platne() ? &atributy_ : nullptr; }

 private:
  PSECURITY_DESCRIPTOR popisovac_ = nullptr;
  SECURITY_ATTRIBUTES atributy_{};
};

// Missing entry: the name, or a folder on its way, does not exist.
bool Chyba_Chybejici_Polozky(DWORD Chyba);

}  // namespace platforma
