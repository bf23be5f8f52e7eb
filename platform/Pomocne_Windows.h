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

#include <initializer_list>
#include <string>
#include <vector>

namespace platforma {

std::wstring Siroky_Text(const std::string& Cp1250);
// UTF-16 of Windows as UTF-8, and as the program's cp1250.
std::string Utf8_Text(const wchar_t* Text, size_t Delka);
inline std::string Utf8_Text(const std::wstring& Text) { return Utf8_Text(Text.data(), Text.size()); }
std::string Uzky_Text(const wchar_t* Text, size_t Delka);
inline std::string Uzky_Text(const std::wstring& Text) { return Uzky_Text(Text.data(), Text.size()); }

// A path for the W functions: '/' becomes '\', and a bare drive ("C:") its root ("C:\"),
// which is what the program means by it (the drive as the top of a path). An absolute
// path too long for the classic limit (a deep program folder, a long job name) is made
// whole by the system's own rules and given the "\\?\" form, which the W functions take
// up to 32767 characters; shorter and relative paths stay as they are.
std::wstring Siroka_Cesta(const std::string& Cp1250);
// The same for a path already in UTF-16.
std::wstring Dlouha_Cesta(std::wstring Cesta);

// Opens the file with CreateFileW and hands the handle to a C run-time descriptor
// (O_BINARY plus Priznaky_CRT). Only a file on disk is accepted: a pipe, a console or a
// device under the name is closed again. -1 on failure, GetLastError() then tells why.
int Otevrit_Popisovac(const std::string& Cesta, DWORD Pristup, DWORD Sdileni, DWORD Vytvoreni,
                      int Priznaky_CRT);

// Security attributes made from the first of a few access lists (SDDL, "%U" standing
// for this process's user) that the system takes. Empty (Platne() false) when the user
// cannot be told or no list is taken.
class TAtributy_Zabezpeceni {
 public:
  ~TAtributy_Zabezpeceni();
  TAtributy_Zabezpeceni(const TAtributy_Zabezpeceni&) = delete;
  TAtributy_Zabezpeceni& operator=(const TAtributy_Zabezpeceni&) = delete;
  bool Platne() const { return popisovac_ != nullptr; }
  SECURITY_ATTRIBUTES* Atributy() { return Platne() ? &atributy_ : nullptr; }

 protected:
  explicit TAtributy_Zabezpeceni(std::initializer_list<const wchar_t*> Seznamy);

 private:
  PSECURITY_DESCRIPTOR popisovac_ = nullptr;
  SECURITY_ATTRIBUTES atributy_{};
};

// Access for this process's user alone (full control, inherited by what a folder made
// with it holds), for a file or folder that may hold secrets from its first byte: the
// security attributes to create it with. When they are empty the caller refuses rather
// than make the entry open to others.
class TJen_Vlastnik : public TAtributy_Zabezpeceni {
 public:
  TJen_Vlastnik();
};

// Security attributes for a named object (event, mutex) that every process of this
// user opens, whatever its elevation and session: full access for the user and the
// system, and an integrity label no higher than a normal process's, so an object made by
// an elevated copy does not shut out a normal one. When they are empty the caller makes
// the object with the system's defaults.
class TSdileny_Objekt : public TAtributy_Zabezpeceni {
 public:
  TSdileny_Objekt();
};
// Objects shared by every session of the computer live in this namespace.
inline constexpr wchar_t Globalni_Jmena[] = L"Global\\";

// The system's text for an error code, in the program's cp1250, without the line end.
std::string Text_Chyby(DWORD Chyba);

// The words of a command line as CommandLineToArgvW splits them, without loading the
// shell's libraries for it: the program's name ends at a blank, or at the closing quote
// when it begins with one, and takes no escapes; the other words are split at blanks
// outside quotes, 2n backslashes before a quote give n and the quote delimits, 2n+1 give
// n and a literal quote, backslashes elsewhere stand as they are, and of a run of quotes
// every third inside quotes is a literal one. An empty line gives the program's file.
std::vector<std::wstring> Slova_Prikazoveho_Radku(const std::wstring& Radek);

// Missing entry: the name, or a folder on its way, does not exist.
bool Chyba_Chybejici_Polozky(DWORD Chyba);

// Puts the file Nahrada in place of the existing file Cil with ReplaceFileW, which keeps
// Cil's access list, attributes and creation time. When ReplaceFileW stops half-way
// (ERROR_UNABLE_TO_MOVE_REPLACEMENT and _2: Cil has been moved to the backup name and
// the new content is only in Nahrada, as an antivirus or the search indexer holding a
// fresh file causes), the new content is moved in, or else the old one back: Cil never
// ends without content. True: Cil has the new content and Nahrada is gone. False: Cil
// has its old content (also after ERROR_UNABLE_TO_REMOVE_REPLACED, which changes
// nothing) and Nahrada is left to the caller, GetLastError() telling ReplaceFileW's
// reason.
bool Nahradit_Soubor(const std::wstring& Cil, const std::wstring& Nahrada);

// The system calls whose failures only Windows itself shows (a file held by a scanner,
// an object of an elevated copy refused to a normal one), and the event log, which Wine
// keeps nowhere. Everything above calls them through this table, so a test can make
// them fail as Windows does, or see what the event log was handed.
struct TVolani_Windows {
  decltype(&::ReplaceFileW) ReplaceFileW = &::ReplaceFileW;
  decltype(&::MoveFileExW) MoveFileExW = &::MoveFileExW;
  decltype(&::CreateEventW) CreateEventW = &::CreateEventW;
  decltype(&::RegisterEventSourceW) RegisterEventSourceW = &::RegisterEventSourceW;
  decltype(&::ReportEventW) ReportEventW = &::ReportEventW;
  decltype(&::DeregisterEventSource) DeregisterEventSource = &::DeregisterEventSource;
  decltype(&::LoadLibraryExW) LoadLibraryExW = &::LoadLibraryExW;
};
extern TVolani_Windows Volani_Windows;

}  // namespace platforma
