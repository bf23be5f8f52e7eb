#pragma once
// The one seam between the program and the operating system. Everything above it is
// portable; a build for another system supplies other files behind the same names.
// Texts in and out are the program's cp1250 texts: the conversion to and from the
// system's UTF-8 happens here, at the border. Nothing here throws.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platforma {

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

// ---- processes (Procesy_Linux.cpp) ----

// Starts Program with Argumenty (argv[0] included) in the caller's environment and
// directory; no descriptor beyond 0-2 is inherited. Na_Pozadi: own session, standard
// streams on /dev/null. The child is reaped when it ends. Returns its id, 0 on failure;
// then Duvod (when given) receives the system's text of the reason.
int64_t Spustit_Proces(const std::string& Program, const std::vector<std::string>& Argumenty,
                       bool Na_Pozadi, std::string* Duvod = nullptr);

// 0 ended; 1 unexpected failure of opening; 2 the signal failed; 3 no such process,
// no access, or the process is not the program Ocekavany_Nazev.
int Ukoncit_Proces(int64_t Pid, const std::string& Ocekavany_Nazev);

// ---- single-instance mark (Instance_Linux.cpp) ----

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

// ---- standard error and the display (Konzole_Linux.cpp) ----

// Writes one line (UTF-8, its line end included) to standard error without ever waiting:
// a line the reader has no room for now is dropped whole; a reader that has gone away
// ends nothing. Lines beyond the size a pipe takes at once are cut.
void Zapsat_Chybovy_Vystup(const std::string& Radek);
// Makes the standard streams safe to write: a closed one gets /dev/null, so no file the
// program opens later takes its number (and the lines meant for standard error); a pipe
// or socket whose reader has gone away fails the write instead of ending the process by
// a signal. Called once at program start, before anything is opened.
void Pripravit_Standardni_Proudy();

// The display that DISPLAY names answers a connection within Limit_ms. False when none
// is named, it cannot be reached, or it accepts and stays silent; true also for a name
// this check cannot read, which is left to the toolkit.
bool Displej_Odpovida(int Limit_ms);

// ---- windows of the desktop (Okna_X11.cpp) ----

// Titles of the top-level windows of the display; empty when no display answers.
std::vector<std::string> Titulky_Oken();

}  // namespace platforma
