#pragma once
// The one seam between the program and the operating system. Everything above it is
// portable; a build for another system supplies other files behind the same names.
// Texts in and out are the program's cp1250 texts: the conversion to and from the
// system's UTF-8 happens here, at the border. Nothing here throws.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct TVerze_Windows;  // util/Rutiny.h

namespace platforma {

// The separator this system's paths are joined with, and every character it takes as
// one: Windows reads '/' as '\\' too.
#ifdef _WIN32
inline constexpr char Oddelovac_Cesty = '\\';
inline constexpr const char* Oddelovace_Cesty = "\\/";
#else
inline constexpr char Oddelovac_Cesty = '/';
inline constexpr const char* Oddelovace_Cesty = "/";
#endif

// ---- files and directories (Platforma_Linux.cpp) ----

enum class Druh_Polozky {
  Chybi,        // no such entry (or a path whose middle part is no directory)
  Soubor,       // anything that is not a directory
  Adresar,
  Nepristupna,  // the entry exists or may exist but cannot be examined
};
struct TPolozka {
  Druh_Polozky Druh = Druh_Polozky::Chybi;
  int64_t Velikost = 0;  // bytes, for a file
};
// Follows symbolic links, as opening the path would.
TPolozka Zjistit_Polozku(const std::string& Cesta);

// 0 read; 1 cannot be opened; 2 reading failed; 3 any other failure.
int Precist_Soubor(const std::string& Cesta, std::string& Obsah);

// Creates one directory level. True also when a directory of that path exists by the
// time the call returns (another process may have made it meanwhile).
bool Vytvorit_Adresar(const std::string& Cesta);

// ---- system queries (Platforma_Linux.cpp) ----

std::string Cesta_Spustitelneho_Souboru();           // empty on failure
std::string Promenna_Prostredi(const char* Jmeno);   // empty when unset
std::string Jmeno_Prihlaseneho_Uzivatele();          // effective user; empty on failure
std::string Jmeno_Hostitele();                       // full host name; empty on failure
// Dotted IPv4 addresses the host name resolves to, in the resolver's order.
std::vector<std::string> IPv4_Adresy_Hostitele();
// The system's directory ("C:\\Windows"; /etc here) and the directory for temporary
// files ($TMPDIR or /tmp here), without trailing separators; empty on failure.
std::string Adresar_Systemu();
std::string Adresar_Docasnych_Souboru();
// The version record of Windows, with the kernel's true version; false where there is
// no such query (any system but Windows) or it fails.
bool Zjistit_Verzi_Windows(TVerze_Windows& Verze);
// A text value (REG_SZ or REG_EXPAND_SZ, not expanded) of a key under
// HKEY_LOCAL_MACHINE, opened for reading only. False when the key or value is missing,
// is of another type, or there is no registry (any system but Windows).
bool Hodnota_Registru(const std::string& Klic, const std::string& Nazev, std::string& Hodnota);

// ---- processes (Procesy_Linux.cpp) ----

// Starts Program with Argumenty (argv[0] included) in the caller's environment and
// directory; no descriptor beyond 0-2 is inherited. Na_Pozadi: own session, standard
// streams on /dev/null. The child is reaped when it ends. Returns its id, 0 on failure.
int64_t Spustit_Proces(const std::string& Program, const std::vector<std::string>& Argumenty,
                       bool Na_Pozadi);

// 0 ended; 1 unexpected failure of opening; 2 the signal failed; 3 no such process,
// no access, or the process is not the program Ocekavany_Nazev.
int Ukoncit_Proces(int64_t Pid, const std::string& Ocekavany_Nazev);

// Starts Program with the command line "\"" + Program + "\" " + Parametry. Windows hands
// the child that line as it stands and shows its window normally or hidden (Zobrazit);
// here the parameters are split by the Windows command-line rules into the arguments
// and Zobrazit has no counterpart. Returns the process id, 0 on failure.
int64_t Spustit_Prikazovy_Radek(const std::string& Program, const std::string& Parametry,
                                bool Zobrazit);

// ---- single-instance mark (Instance_Linux.cpp) ----

// The request that asks the holder of a name to bring its window forward: this mark,
// the window class and the caption, each ended by a zero byte. On Windows the request
// is not delivered to the holder but carried out as designed: the window of that class
// and caption is found, sent WM_USER when hidden, and brought to the foreground.
inline const std::string Znacka_Pozadavku_Okna("TRIVASTO-OKNO", 14);  // with its zero

enum class Vysledek_Zabrani { Zabrano, Obsazeno, Chyba };
// Takes the name for the life of the process. A name this process took already
// reads as taken.
Vysledek_Zabrani Zabrat_Instanci(const std::string& Jmeno);
// Delivers Zprava to the holder of the name without waiting for it; false when it
// could not be handed over.
bool Poslat_Instanci(const std::string& Jmeno, const std::string& Zprava);
// What receives the messages sent to the names this process holds; called on the
// thread of the application object. Messages arriving without a receiver are dropped.
void Nastavit_Prijemce_Instance(std::function<void(const std::string& Zprava)> Prijemce);
// Where the holder of a name listens (for tests that speak to it directly).
std::string Adresa_Instance(const std::string& Jmeno);
// Longest message a holder accepts; a longer one is dropped whole.
constexpr size_t Max_Zprava_Instance = 4096;

// ---- windows of the desktop (Okna_X11.cpp) ----

// Titles of the top-level windows of the display; empty when no display answers.
std::vector<std::string> Titulky_Oken();

}  // namespace platforma
