// Files, directories and system queries on Windows.

#include "platform/Platforma.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include <winsvc.h>

#include "platform/Pomocne_Windows.h"
#include "util/Rutiny.h"

namespace platforma {

// An empty path returns the default-constructed entry before the system is asked. Size is filled
// in for files only.
TPolozka Zjistit_Polozku(const std::string& Cesta) {
  TPolozka p;
  if (Cesta.empty()) return p;
  WIN32_FILE_ATTRIBUTE_DATA a{};
  if (!GetFileAttributesExW(Siroka_Cesta(Cesta).c_str(), GetFileExInfoStandard, &a)) {
    // The error code separates an entry that does not exist from one that could not be queried;
    // Chyba_Chybejici_Polozky holds the list of codes that count as missing.
    p.Druh = Chyba_Chybejici_Polozky(GetLastError()) ? Druh_Polozky::Chybi
                                                      : Druh_Polozky::Nepristupna;
    return p;
  }
  if (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    p.Druh = Druh_Polozky::Adresar;
  } else {
    p.Druh = Druh_Polozky::Soubor;
    // The high half is widened to 64 bits before the shift, since shifting a 32-bit value by 32 is
    // undefined. High 1 and low 5 give 4294967301.
    p.Velikost = static_cast<int64_t>((static_cast<uint64_t>(a.nFileSizeHigh) << 32) |
                                      a.nFileSizeLow);
  }
  return p;
}

// Returns 0 when read, 1 when the file cannot be opened, 2 when a read fails and 3 on an
// exception. Obsah is replaced only on 0, so a partial read never reaches the caller.
int Precist_Soubor(const std::string& Cesta, std::string& Obsah) {
  try {
    // All three sharing modes are granted, so a file that another process holds open for writing
    // or deletion can still be opened here.
    const HANDLE h = CreateFileW(Siroka_Cesta(Cesta).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return 1;  // a directory cannot be opened this way either
    std::string data;
    LARGE_INTEGER velikost{};
    if (GetFileSizeEx(h, &velikost) && velikost.QuadPart > 0)
      data.reserve(static_cast<size_t>(velikost.QuadPart));
    // Read to the end rather than trusting the size: the file may grow meanwhile.
    char buf[65536];
    for (;;) {
      DWORD n = 0;
      if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) {
        CloseHandle(h);
        return 2;
      }
      // A successful read of zero bytes marks the end of the file.
      if (n == 0) break;
      data.append(buf, n);
    }
    CloseHandle(h);
    Obsah = std::move(data);
    return 0;
  } catch (...) {  // no memory for the content
    return 3;
  }
}

// Succeeds also when the folder already exists; a file of that name gives false. Only the last
// level is created, so the parent must be there.
bool Vytvorit_Adresar(const std::string& Cesta) {
  const std::wstring c = Siroka_Cesta(Cesta);
  if (CreateDirectoryW(c.c_str(), nullptr)) return true;
  const DWORD a = GetFileAttributesW(c.c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would pass
  // as a folder.
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

std::string Cesta_Spustitelneho_Souboru() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    // A cut-off path returns the full buffer size, so only a smaller count proves the text
    // complete. The buffer doubles from 260 and the search ends after the attempt with 33280.
    if (n < buf.size()) return Uzky_Text(buf.data(), n);
    if (buf.size() >= 32768) return {};
    buf.resize(buf.size() * 2);
  }
}

// The parameters are ignored: the words come from the wide command line and are returned as UTF-8,
// while the other queries here return text through Uzky_Text.
std::vector<std::string> Argumenty_Programu(int, char**) {
  std::vector<std::string> argumenty;
  for (const std::wstring& w : Slova_Prikazoveho_Radku(GetCommandLineW()))
    argumenty.push_back(Utf8_Text(w));
  return argumenty;
}

std::string Promenna_Prostredi(const char* Jmeno) {
  const std::wstring jmeno = Siroky_Text(Jmeno);
  // The size query counts the terminating zero, the later copy does not: for "abc" n is 4 and m is
  // 3. A value that grew between the calls gives m >= n and so an empty result.
  const DWORD n = GetEnvironmentVariableW(jmeno.c_str(), nullptr, 0);
  if (n == 0) return {};
  std::wstring buf(n, L'\0');
  const DWORD m = GetEnvironmentVariableW(jmeno.c_str(), buf.data(), n);
  if (m == 0 || m >= n) return {};
  return Uzky_Text(buf.data(), m);
}

std::string Jmeno_Prihlaseneho_Uzivatele() {
  // A buffer of 253 characters, as designed: a longer name gives an empty text.
  wchar_t buf[253];
  DWORD n = 253;
  if (!GetUserNameW(buf, &n) || n == 0) return {};
  // GetUserNameW counts the terminating zero in n, so the loop below strips it before conversion.
  std::wstring jmeno(buf, n);
  while (!jmeno.empty() && jmeno.back() == L'\0') jmeno.pop_back();
  return Uzky_Text(jmeno);
}

int64_t Id_Tohoto_Procesu() { return static_cast<int64_t>(GetCurrentProcessId()); }

std::string Jmeno_Hostitele() {
  // The computer's NetBIOS name: 15 characters and the terminating zero.
  wchar_t buf[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(buf, &n)) return {};
  // Here n comes back without the terminating zero, unlike the count from GetUserNameW, so nothing
  // needs stripping.
  return Uzky_Text(buf, n);
}

std::vector<std::string> IPv4_Adresy_Hostitele() {
  std::vector<std::string> adresy;
  WSADATA wsa{};
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return adresy;
  char jmeno[256] = {};
  addrinfo* seznam = nullptr;
  addrinfo napoveda{};
  napoveda.ai_family = AF_INET;
  napoveda.ai_socktype = SOCK_STREAM;  // one entry per address, not per socket type
  // The list is walked and freed only when both calls succeed; a failed lookup leaves nothing to
  // free.
  if (gethostname(jmeno, sizeof jmeno - 1) == 0 &&
      getaddrinfo(jmeno, nullptr, &napoveda, &seznam) == 0) {
    for (addrinfo* a = seznam; a; a = a->ai_next) {
      if (a->ai_family != AF_INET || !a->ai_addr) continue;
      char text[INET_ADDRSTRLEN] = {};
      const auto* sin = reinterpret_cast<const sockaddr_in*>(a->ai_addr);
      if (inet_ntop(AF_INET, &sin->sin_addr, text, sizeof text)) adresy.emplace_back(text);
    }
    freeaddrinfo(seznam);
  }
  // Balances the successful WSAStartup whether or not the lookup worked.
  WSACleanup();
  return adresy;
}

bool Je_IP_Adresa(const std::string& Text) {
  if (Text.empty() || Text.size() >= INET6_ADDRSTRLEN || Text.find('\0') != std::string::npos)
    return false;
  WSADATA wsa{};
  if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return false;
  // Sized for the larger IPv6 form and shared by both attempts; only the success of the parse
  // matters, the bytes are dropped.
  unsigned char adresa[sizeof(IN6_ADDR)];
  const bool ok = inet_pton(AF_INET, Text.c_str(), adresa) == 1 ||
                  inet_pton(AF_INET6, Text.c_str(), adresa) == 1;
  WSACleanup();
  return ok;
}

namespace {

// A system folder asked for into a buffer of 260 characters: a path that does not fit
// gives an empty text, as designed.
template <typename F>
std::string Systemova_Slozka(F Dotaz) {
  wchar_t buf[MAX_PATH];
  const UINT n = Dotaz(buf, MAX_PATH);
  // The order matters: buf is uninitialised, so wcslen may read it only once n shows that a
  // fitting text was written. When the buffer is too small, n is the size needed.
  if (n == 0 || n >= MAX_PATH || wcslen(buf) != n) return {};
  return Odstranit_Koncova_Lomitka(Uzky_Text(buf, n));
}

}  // namespace

std::string Adresar_Systemu() {
  return Systemova_Slozka([](wchar_t* b, UINT n) { return GetWindowsDirectoryW(b, n); });
}

std::string Adresar_Docasnych_Souboru() {
  return Systemova_Slozka(
      [](wchar_t* b, UINT n) { return static_cast<UINT>(GetTempPathW(n, b)); });
}

bool Zjistit_Verzi_Windows(TVerze_Windows& Verze) {
  // Reset first, so a failed call leaves no values from an earlier one.
  Verze = TVerze_Windows{};
  // The version the system reports to this program: 6.2 on Windows 8 and later for a
  // program that does not declare them.
  OSVERSIONINFOEXW v{};
  v.dwOSVersionInfoSize = sizeof v;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
  if (!GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&v))) return false;
#pragma GCC diagnostic pop
  Verze.Nt = v.dwPlatformId == VER_PLATFORM_WIN32_NT;
  Verze.Major = v.dwMajorVersion;
  Verze.Minor = v.dwMinorVersion;
  Verze.Service_Pack = Uzky_Text(v.szCSDVersion, wcsnlen(v.szCSDVersion, 128));
  // The kernel's true version.
  using TRtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  // GetModuleHandleW adds no reference to the module, so there is nothing to release.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto rtl = ntdll ? reinterpret_cast<TRtlGetVersion>(reinterpret_cast<void*>(
                               GetProcAddress(ntdll, "RtlGetVersion")))
                         : nullptr;
  OSVERSIONINFOEXW s{};
  s.dwOSVersionInfoSize = sizeof s;
  // Zero is the success status. If the function is absent or fails, the result is still true and
  // the Skutecn fields keep their defaults.
  if (rtl && rtl(&s) == 0) {
    Verze.Skutecna_Znama = true;
    Verze.Skutecny_Major = s.dwMajorVersion;
    Verze.Skutecny_Build = s.dwBuildNumber;
  }
  return true;
}

// Reads a text value under HKEY_LOCAL_MACHINE. Hodnota and Rozsiritelna are written only on
// success, and values of other types than the two string ones give false.
bool Hodnota_Registru(const std::string& Klic, const std::string& Nazev, std::string& Hodnota,
                      bool* Rozsiritelna) {
  HKEY klic = nullptr;
  // Leading backslashes are dropped below, so "\A\B" opens as "A\B".
  std::wstring cesta = Siroky_Text(Klic);
  while (!cesta.empty() && cesta.front() == L'\\') cesta.erase(0, 1);
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, cesta.c_str(), 0, KEY_QUERY_VALUE, &klic) != ERROR_SUCCESS)
    return false;
  const std::wstring nazev = Siroky_Text(Nazev);
  DWORD typ = 0, velikost = 0;
  bool ok = RegQueryValueExW(klic, nazev.c_str(), nullptr, &typ, nullptr, &velikost) ==
                ERROR_SUCCESS &&
            (typ == REG_SZ || typ == REG_EXPAND_SZ);
  std::wstring buf;
  if (ok) {
    // Sizes are in bytes: 10 bytes give 5 characters plus one spare, and 12 bytes are offered to
    // the second query. The spare also covers an odd byte count.
    buf.assign(velikost / sizeof(wchar_t) + 1, L'\0');
    velikost = static_cast<DWORD>(buf.size() * sizeof(wchar_t));
    ok = RegQueryValueExW(klic, nazev.c_str(), nullptr, &typ, reinterpret_cast<BYTE*>(buf.data()),
                          &velikost) == ERROR_SUCCESS;
  }
  RegCloseKey(klic);
  if (!ok) return false;
  // The stored text need not end with a zero; it ends at the first one.
  buf.resize(std::min<size_t>(velikost / sizeof(wchar_t), buf.size()));
  // Six bytes holding "ab" and a zero make 3 characters, cut here to 2.
  const size_t nula = buf.find(L'\0');
  if (nula != std::wstring::npos) buf.resize(nula);
  Hodnota = Uzky_Text(buf);
  if (Rozsiritelna) *Rozsiritelna = typ == REG_EXPAND_SZ;
  return true;
}

// Returns the text unchanged when expansion fails.
std::string Rozvinout_Promenne(const std::string& Text) {
  const std::wstring w = Siroky_Text(Text);
  if (w.empty()) return Text;
  const DWORD n = ExpandEnvironmentStringsW(w.c_str(), nullptr, 0);
  if (n == 0) return Text;
  std::wstring buf(n, L'\0');
  const DWORD m = ExpandEnvironmentStringsW(w.c_str(), buf.data(), n);
  // Both counts include the terminating zero, so m equal to n is the normal case; only a larger m
  // means that the text outgrew the buffer between the calls.
  if (m == 0 || m > n) return Text;
  buf.resize(m - 1);  // without the terminating zero
  return Uzky_Text(buf);
}

// Returns 0 when the service was started or already runs, 1 when its name is unknown or invalid
// and 2 for other failures. Duvod may be null and is written only on failure.
int Spustit_Sluzbu(const std::string& Jmeno, std::string* Duvod) {
  auto Selhalo = [Duvod](int Vysledek, DWORD Chyba) {
    if (Duvod) *Duvod = Text_Chyby(Chyba);
    return Vysledek;
  };
  // Only the right to connect: a normal user may do that and, where the service's own
  // list allows it, start the service.
  const SC_HANDLE sprava = OpenSCManagerW(nullptr, nullptr, SC_MANAGER_CONNECT);
  if (sprava == nullptr) return Selhalo(2, GetLastError());
  const SC_HANDLE sluzba = OpenServiceW(sprava, Siroky_Text(Jmeno).c_str(), SERVICE_START);
  if (sluzba == nullptr) {
    // Saved before the handle is closed, because that call may overwrite the last error.
    const DWORD chyba = GetLastError();
    CloseServiceHandle(sprava);
    return Selhalo(chyba == ERROR_SERVICE_DOES_NOT_EXIST || chyba == ERROR_INVALID_NAME ? 1 : 2, chyba);
  }
  // The manager answers once the program has reported that it runs (or failed to).
  const BOOL ok = StartServiceW(sluzba, 0, nullptr);
  // Meaningful only when ok is false, which is why ok is tested first below.
  const DWORD chyba = GetLastError();
  CloseServiceHandle(sluzba);
  CloseServiceHandle(sprava);
  if (ok || chyba == ERROR_SERVICE_ALREADY_RUNNING) return 0;
  return Selhalo(2, chyba);
}

}  // namespace platforma
