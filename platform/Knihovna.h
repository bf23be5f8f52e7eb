#pragma once
// Shared libraries loaded at run time. Names are file names as the system's loader
// searches for them (a name with '/' is a path). Nothing here throws.

#include <string>
#include <vector>

namespace platforma {

// The MySQL client libraries tried in turn when no setting names one, for a program in
// the folder Adresar. Windows: the family's "libmysql.dll" of the program's folder when
// it loads into this process (a 32-bit one of the family's own programs does not), then
// the library the program ships in its own folder, where no file of the family stands.
// Linux: MariaDB's Connector/C by the system's search.
// Moduly_Vedle_Knihovny: the authentication plugins stand in the folder "plugin" beside
// the library that was loaded, and the library is told so; false where the system's
// library keeps its own plugin folder.
// Klic_Serveru_Pro_Caching_SHA2: whether the library's caching_sha2_password encrypts to
// the server key file it is given (MYSQL_SERVER_PUBLIC_KEY). The Windows build's plugin
// asks the server for its key all the same, so there the key file allows sha256_password
// only.
inline constexpr const char* Slozka_Modulu_MySQL = "plugin";
// The folder inside the program's folder that holds the libraries shipped with the
// Windows program, where no file of the family can stand.
inline constexpr const char* Slozka_Knihoven = "hlidac_knihovny";
#ifdef _WIN32
inline std::vector<std::string> Vychozi_Knihovny_MySQL(const std::string& Adresar) {
  return {Adresar + "\\libmysql.dll", Adresar + "\\" + Slozka_Knihoven + "\\libmariadb.dll"};
}
inline constexpr bool Moduly_Vedle_Knihovny = true;
inline constexpr bool Klic_Serveru_Pro_Caching_SHA2 = false;
#else
inline std::vector<std::string> Vychozi_Knihovny_MySQL(const std::string&) {
  return {"libmariadb.so.3"};
}
inline constexpr bool Moduly_Vedle_Knihovny = false;
inline constexpr bool Klic_Serveru_Pro_Caching_SHA2 = true;
#endif

// The software update's libraries (FTP/HTTP client, signatures): Debian's own on Linux,
// the DLLs shipped with the program on Windows.
#ifdef _WIN32
inline constexpr const char* Vychozi_Knihovna_Curl = "libcurl.dll";
inline constexpr const char* Vychozi_Knihovna_Sodium = "libsodium-23.dll";
#else
inline constexpr const char* Vychozi_Knihovna_Curl = "libcurl.so.4";
inline constexpr const char* Vychozi_Knihovna_Sodium = "libsodium.so.23";
#endif
// The TLS library the MySQL client library brings into the process, when it brings one
// that the program may start itself: OpenSSL's on Linux; none on Windows (Schannel).
#ifdef _WIN32
inline constexpr const char* Knihovna_TLS_Klienta = "";
#else
inline constexpr const char* Knihovna_TLS_Klienta = "libssl.so.3";
#endif
// The loaded library, or nullptr when it cannot be loaded.
void* Knihovna_Nacist(const std::string& Jmeno);
// Address of an exported symbol, nullptr when the library has none of that name.
void* Knihovna_Symbol(void* Knihovna, const char* Jmeno);
void Knihovna_Uvolnit(void* Knihovna);
// The file a loaded library was loaded from, as a full path; empty when unknown.
std::string Soubor_Knihovny(void* Knihovna);

// A library the program ships or relies on, by file name: on Linux where the system's
// loader finds it; on Windows from the program's library folder only, never from the
// program's own folder or anywhere else. A name with a directory is loaded as it stands.
// On Windows a library loaded by its path gets the system's DLLs it imports from the
// system folder first, so a DLL of such a name beside it is never loaded.
void* Knihovna_Programu(const std::string& Jmeno);

// The library of that file name when the process has already loaded it (as a library's
// own dependency), else nullptr; never loads it. Released with Knihovna_Uvolnit.
void* Knihovna_Nactena(const std::string& Jmeno);

// A file name of the program (cp1250) as a loaded library opens it through the C
// run-time's fopen: UTF-8 here, the machine's ANSI code page on Windows. False when that
// form cannot hold one of its characters: the library would open another file or none.
bool Jmeno_Pro_Knihovnu(const std::string& Cesta, std::string& Jmeno);

}  // namespace platforma
