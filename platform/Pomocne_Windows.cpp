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

std::wstring Siroka_Cesta(const std::string& Cp1250) { return Dlouha_Cesta(Siroky_Text(Cp1250)); }

std::wstring Dlouha_Cesta(std::wstring w) {
  for (wchar_t& c : w)
    if (c == L'/') c = L'\\';
  if (w.size() == 2 && w[1] == L':') w += L'\\';
  // The classic limit: 260 with the terminating zero, 12 fewer for a folder that is to
  // take 8.3 names. Below it the path goes as it stands, as it always did.
  constexpr size_t kKlasicky_Limit = MAX_PATH - 12;
  if (w.size() < kKlasicky_Limit) return w;
  const bool disk = w.size() >= 3 && w[1] == L':' && w[2] == L'\\' &&
                    ((w[0] >= L'A' && w[0] <= L'Z') || (w[0] >= L'a' && w[0] <= L'z'));
  const bool sit = w.compare(0, 2, L"\\\\") == 0 && w.compare(0, 4, L"\\\\?\\") != 0 &&
                   w.compare(0, 4, L"\\\\.\\") != 0;
  if (!disk && !sit) return w;  // relative, or in the \\?\ or device form already
  // The "\\?\" form is taken literally: "." and ".." and doubled separators are
  // resolved first, by the same rules the system applies to the short form.
  std::wstring plna(32768, L'\0');
  const DWORD n = GetFullPathNameW(w.c_str(), static_cast<DWORD>(plna.size()), plna.data(), nullptr);
  if (n == 0 || n >= plna.size()) return w;
  plna.resize(n);
  if (plna.compare(0, 2, L"\\\\") == 0) {
    if (plna.compare(0, 4, L"\\\\?\\") == 0 || plna.compare(0, 4, L"\\\\.\\") == 0) return plna;
    return L"\\\\?\\UNC\\" + plna.substr(2);
  }
  return L"\\\\?\\" + plna;
}

std::vector<std::wstring> Slova_Prikazoveho_Radku(const std::wstring& Radek) {
  std::vector<std::wstring> Slova;
  if (Radek.empty()) {
    std::wstring Program(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetModuleFileNameW(nullptr, Program.data(), static_cast<DWORD>(Program.size()));
      if (n < Program.size() || Program.size() >= 32768) {
        Program.resize(n);
        break;
      }
      Program.resize(Program.size() * 2);
    }
    Slova.push_back(Program);
    return Slova;
  }
  const auto Mezera = [](wchar_t c) { return c == L' ' || c == L'\t'; };
  const size_t n = Radek.size();
  size_t i = 0;
  // The program's name.
  if (Radek[0] == L'"') {
    const size_t Konec = Radek.find(L'"', 1);
    Slova.push_back(Radek.substr(1, Konec == std::wstring::npos ? std::wstring::npos : Konec - 1));
    i = Konec == std::wstring::npos ? n : Konec + 1;
  } else {
    while (i < n && !Mezera(Radek[i])) ++i;
    Slova.push_back(Radek.substr(0, i));
  }
  // The parameters. Uvozovky counts the quotes of the current run: 1 inside quotes, 0
  // outside; the third of a run is a literal quote, and a run that ends on 2 ends outside.
  std::wstring Slovo;
  bool Zacato = false;
  int Uvozovky = 0;
  while (i < n) {
    const wchar_t c = Radek[i];
    if (Mezera(c) && Uvozovky == 0) {
      if (Zacato) Slova.push_back(std::move(Slovo));
      Slovo.clear();
      Zacato = false;
      ++i;
      continue;
    }
    Zacato = true;
    if (c == L'\\') {
      size_t Lomitka = 0;
      while (i < n && Radek[i] == L'\\') ++Lomitka, ++i;
      if (i < n && Radek[i] == L'"') {
        Slovo.append(Lomitka / 2, L'\\');
        if (Lomitka % 2 == 1) {
          Slovo += L'"';
          ++i;
        }
      } else {
        Slovo.append(Lomitka, L'\\');
      }
      continue;
    }
    if (c == L'"') {
      // An escaped quote before it has been taken as a literal one above; this one and
      // those right after it count.
      if (++Uvozovky == 3) {
        Slovo += L'"';
        Uvozovky = 0;
      }
      ++i;
      if ((i >= n || Radek[i] != L'"') && Uvozovky == 2) Uvozovky = 0;
      continue;
    }
    Slovo += c;
    ++i;
  }
  if (Zacato) Slova.push_back(std::move(Slovo));
  return Slova;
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

TAtributy_Zabezpeceni::TAtributy_Zabezpeceni(std::initializer_list<const wchar_t*> Seznamy) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return;
  DWORD delka = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &delka);
  std::string buf(delka, '\0');
  wchar_t* sid = nullptr;
  if (delka > 0 && GetTokenInformation(token, TokenUser, buf.data(), delka, &delka) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &sid)) {
    for (const wchar_t* seznam : Seznamy) {
      std::wstring sddl = seznam;
      for (size_t i; (i = sddl.find(L"%U")) != std::wstring::npos;) sddl.replace(i, 2, sid);
      if (ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                               &popisovac_, nullptr))
        break;
      popisovac_ = nullptr;
    }
    LocalFree(sid);
  }
  CloseHandle(token);
  atributy_.nLength = sizeof atributy_;
  atributy_.lpSecurityDescriptor = popisovac_;
  atributy_.bInheritHandle = FALSE;
}

TAtributy_Zabezpeceni::~TAtributy_Zabezpeceni() {
  if (popisovac_ != nullptr) LocalFree(popisovac_);
}

// A protected list (nothing inherited from the folder above) with one entry: the user,
// full control, passed on to files and folders made inside.
TJen_Vlastnik::TJen_Vlastnik() : TAtributy_Zabezpeceni({L"D:P(A;OICI;FA;;;%U)"}) {}

// The user (the same in an elevated and a normal token, in every session) and the system
// may do anything with it; the label lets a process of medium integrity write to an
// object that an elevated one made. A system that takes no label gets the list alone.
TSdileny_Objekt::TSdileny_Objekt()
    : TAtributy_Zabezpeceni({L"D:P(A;;GA;;;%U)(A;;GA;;;SY)S:(ML;;NW;;;ME)", L"D:P(A;;GA;;;%U)(A;;GA;;;SY)"}) {}

std::string Text_Chyby(DWORD Chyba) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                     FORMAT_MESSAGE_IGNORE_INSERTS,
                                 nullptr, Chyba, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring w = (n > 0 && text != nullptr) ? std::wstring(text, n) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ')) w.pop_back();
  if (w.empty()) return "error " + std::to_string(Chyba);
  return Uzky_Text(w);
}

TVolani_Windows Volani_Windows;

namespace {

bool Existuje(const std::wstring& Cesta) { return GetFileAttributesW(Cesta.c_str()) != INVALID_FILE_ATTRIBUTES; }

void Smazat(const std::wstring& Cesta) {
  SetFileAttributesW(Cesta.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(Cesta.c_str());
}

// The access list of one file given to another (after a move, which keeps the moved
// file's own); best effort.
void Prevzit_Pristup(const std::wstring& Z, const std::wstring& Na) {
  DWORD delka = 0;
  constexpr SECURITY_INFORMATION co = DACL_SECURITY_INFORMATION;
  GetFileSecurityW(Z.c_str(), co, nullptr, 0, &delka);
  if (delka == 0) return;
  std::string buf(delka, '\0');
  if (GetFileSecurityW(Z.c_str(), co, buf.data(), delka, &delka))
    SetFileSecurityW(Na.c_str(), co, buf.data());
}

}  // namespace

bool Nahradit_Soubor(const std::wstring& Cil, const std::wstring& Nahrada) {
  // With a backup name ReplaceFileW never leaves the old content under a name nobody
  // knows; it is removed once the new content stands.
  std::wstring zaloha;
  for (unsigned pokus = 0; pokus < 100; ++pokus) {
    wchar_t pripona[40];
    swprintf(pripona, 40, L".%lx%02x.old", static_cast<unsigned long>(GetTickCount()), pokus);
    zaloha = Nahrada + pripona;
    if (!Existuje(zaloha)) break;
  }
  if (Volani_Windows.ReplaceFileW(Cil.c_str(), Nahrada.c_str(), zaloha.c_str(),
                                  REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)) {
    // Windows has given the new file the old one's list already; a system whose
    // ReplaceFileW only renames (Wine) gets it from the backup here.
    Prevzit_Pristup(zaloha, Cil);
    Smazat(zaloha);
    return true;
  }
  const DWORD chyba = GetLastError();
  if (Existuje(Cil)) {
    // Nothing was moved (ERROR_UNABLE_TO_REMOVE_REPLACED, and the other errors); a
    // replacement that is gone has become Cil.
    const bool nahrazeno = !Existuje(Nahrada);
    if (nahrazeno || Existuje(zaloha)) Smazat(zaloha);
    SetLastError(chyba);
    return nahrazeno;
  }
  // Cil has been moved to the backup name and the new content is in Nahrada alone. A
  // scanner that holds the fresh file lets it go after a moment: asked again for a
  // while, the new content first, else the old one back.
  for (int pokus = 0; pokus < 20; ++pokus) {
    if (Volani_Windows.MoveFileExW(Nahrada.c_str(), Cil.c_str(), MOVEFILE_WRITE_THROUGH)) {
      // A move keeps the moved file's own list; the old file's goes with its name.
      Prevzit_Pristup(zaloha, Cil);
      Smazat(zaloha);
      return true;
    }
    if (Volani_Windows.MoveFileExW(zaloha.c_str(), Cil.c_str(), MOVEFILE_WRITE_THROUGH)) break;
    Sleep(100);
  }
  SetLastError(chyba);
  return false;
}

bool Chyba_Chybejici_Polozky(DWORD Chyba) {
  return Chyba == ERROR_FILE_NOT_FOUND || Chyba == ERROR_PATH_NOT_FOUND ||
         Chyba == ERROR_INVALID_NAME || Chyba == ERROR_BAD_NETPATH ||
         Chyba == ERROR_BAD_PATHNAME || Chyba == ERROR_INVALID_DRIVE ||
         Chyba == ERROR_FILENAME_EXCED_RANGE || Chyba == ERROR_DIRECTORY;
}

}  // namespace platforma
