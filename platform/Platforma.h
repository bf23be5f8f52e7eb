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
inline constexpr bool Ma_Registr = true;  // the system keeps its settings in a registry
#else
inline constexpr char Oddelovac_Cesty = '/';
inline constexpr const char* Oddelovace_Cesty = "/";
inline constexpr bool Ma_Registr = false;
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
// The program's arguments (the program itself first) as UTF-8 texts, the system's own
// form of them: argv as Linux passes it; on Windows the UTF-16 command line split by
// Windows' rules, so no character is lost to the machine's ANSI code page.
std::vector<std::string> Argumenty_Programu(int argc, char** argv);
std::string Promenna_Prostredi(const char* Jmeno);   // empty when unset
std::string Jmeno_Prihlaseneho_Uzivatele();          // effective user; empty on failure
std::string Jmeno_Hostitele();                       // full host name; empty on failure
int64_t Id_Tohoto_Procesu();                         // this process's id
// Dotted IPv4 addresses the host name resolves to, in the resolver's order.
std::vector<std::string> IPv4_Adresy_Hostitele();
// True when the text is an IPv4 address in dotted form or an IPv6 address, exactly as
// the system's address parser takes it (nothing before or after).
bool Je_IP_Adresa(const std::string& Text);
// The system's directory ("C:\\Windows"; /etc here) and the directory for temporary
// files ($TMPDIR or /tmp here), without trailing separators; empty on failure.
std::string Adresar_Systemu();
std::string Adresar_Docasnych_Souboru();
// The version record of Windows, with the kernel's true version; false where there is
// no such query (any system but Windows) or it fails.
bool Zjistit_Verzi_Windows(TVerze_Windows& Verze);
// A text value (REG_SZ or REG_EXPAND_SZ, not expanded) of a key under
// HKEY_LOCAL_MACHINE, opened for reading only. False when the key or value is missing,
// is of another type, or there is no registry (any system but Windows). Rozsiritelna,
// when given, tells whether the value is REG_EXPAND_SZ.
bool Hodnota_Registru(const std::string& Klic, const std::string& Nazev, std::string& Hodnota,
                      bool* Rozsiritelna = nullptr);
// The text with the environment's %NAME% references replaced by their values, as the
// system expands a REG_EXPAND_SZ value; unknown names stay as written. Unchanged on a
// system without such references (any but Windows).
std::string Rozvinout_Promenne(const std::string& Text);
// Asks the system's service manager to start the service Jmeno, which then runs as it is
// configured (its command line, its account), without waiting for it. 0 asked, or it
// runs already; 1 no such service, or no service manager of this kind (any system but
// Windows); 2 the manager refused (no right to start it, disabled, ...), with the
// system's text of the reason in Duvod when given.
int Spustit_Sluzbu(const std::string& Jmeno, std::string* Duvod = nullptr);

// ---- processes (Procesy_Linux.cpp) ----

// Starts Program with Argumenty (argv[0] included) in the caller's environment, in the
// folder Slozka (the caller's when empty); no descriptor beyond 0-2 is inherited.
// Na_Pozadi: own session, standard streams on /dev/null. The child is reaped when it
// ends. On Windows a started program leaves this process's job object where the job
// allows it, so ending the job (a scheduled task that is stopped) does not end it.
// Returns its id, 0 on failure; then Duvod (when given) receives the system's text of
// the reason.
int64_t Spustit_Proces(const std::string& Program, const std::vector<std::string>& Argumenty,
                       bool Na_Pozadi, std::string* Duvod = nullptr,
                       const std::string& Slozka = std::string());

// 0 ended; 1 unexpected failure of opening; 2 the signal failed; 3 no such process,
// no access, or the process is not the program Ocekavany_Nazev.
int Ukoncit_Proces(int64_t Pid, const std::string& Ocekavany_Nazev);

// A living process held open while it is examined and ended, so its id cannot pass to
// another process meanwhile (a pidfd here, a process handle on Windows). What the
// system tells of it is read when it is opened. Closed when dropped.
struct TProces {
  int64_t Pid = 0;
  std::string Jmeno;       // file name of its program (cp1250); empty when unreadable
  std::string Kratke_Jmeno;  // the kernel's name of it, cut to 15 characters (Linux)
  std::vector<std::string> Argumenty;  // its command line, program first (cp1250); empty when unreadable
  int64_t Start_ms = 0;    // its start on this system's own scale, compared only with another process's
  int64_t Vek_ms = -1;     // how long it has been running by this computer's clock; -1 unknown
  int64_t Rodic = 0;       // id of the process that started it; 0 unknown
  intptr_t Drzeni = -1;    // the pidfd or process handle; -1 none

  TProces() = default;
  ~TProces();
  TProces(TProces&& Jiny) noexcept;
  TProces& operator=(TProces&& Jiny) noexcept;
  TProces(const TProces&) = delete;
  TProces& operator=(const TProces&) = delete;
};
// Closes what TProces holds (the system's own call).
void Zavrit_Drzeni_Procesu(intptr_t Drzeni);
// 0 opened and read; 3 no such process (also one that ended while it was read); 4 no
// access to it (Windows: a process of a higher integrity level, another session's, a
// service's): Proces then holds its id and, where the system names it all the same, its
// program's name in Jmeno; 1 any other failure (it cannot be examined).
int Otevrit_Proces(int64_t Pid, TProces& Proces);
// Every running process of this computer that runs the program Nazev (case aside), as
// far as the system shows them to this user: its id, name, parent, age and, where it can
// be read, its command line (Argumenty empty when not). Nothing is held: for a look, not
// for ending. False when the system's list of processes cannot be read at all.
bool Procesy_Programu(const std::string& Nazev, std::vector<TProces>& Procesy);
// The process runs the program Nazev (an executable's file name, case aside).
bool Proces_Je_Program(const TProces& Proces, const std::string& Nazev);
// Asks the system to end the process. 0 asked (on Windows the end may come later);
// 2 the system refused for another reason; 3 it had ended already; 4 no access (a
// process of another user, or of a higher integrity level).
int Ukoncit_Otevreny_Proces(TProces& Proces);
// True once the process has ended.
bool Proces_Skoncil(const TProces& Proces);

// Starts Program with the command line "\"" + Program + "\" " + Parametry as a process
// of its own. Windows hands the child that line as it stands and shows its window
// normally or hidden (Zobrazit); on Linux the parameters are split by the Windows
// command-line rules into the arguments, Zobrazit has no counterpart, and the child gets
// its own session and standard streams on /dev/null. It runs in the folder Slozka (the
// caller's when empty) and, on Windows, outside this process's job where the job allows
// it. Returns the process id, 0 on failure with the system's text of the reason in Duvod
// when given.
int64_t Spustit_Prikazovy_Radek(const std::string& Program, const std::string& Parametry,
                                bool Zobrazit, std::string* Duvod = nullptr,
                                const std::string& Slozka = std::string());

// ---- single-instance mark (Instance_Linux.cpp) ----

// The request that asks the holder of a name to bring its window forward: this mark,
// the window class and the caption, each ended by a zero byte. On Windows the request
// is not delivered to the holder's name: the window of that class and caption is found,
// allowed to take the foreground and posted the registered window message named
// Zprava_Pozadavku_Okna, which the window answers as it answers WM_USER.
inline const std::string Znacka_Pozadavku_Okna("TRIVASTO-OKNO", 14);  // with its zero
inline constexpr char Zprava_Pozadavku_Okna[] = "Trivasto.Pozadavek_Okna";

enum class Vysledek_Zabrani { Zabrano, Obsazeno, Chyba };
// Takes the name for the life of the process, for every process of this user on the
// computer. A name this process took already reads as taken; on Windows so does a name
// whose holder refuses this process access.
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
// Writes the UTF-8 text to standard output (Proud 1) or standard error (2) of a
// command-line tool, in order with what went through stdio before. On a Windows console
// the text goes as UTF-16 (WriteConsoleW), so Czech letters show whatever code page the
// console has; to a file or a pipe, and on Linux, the UTF-8 bytes go unchanged.
void Zapsat_Na_Vystup(int Proud, const std::string& Utf8);
// Reads the first line of standard input as UTF-8, without its line end, at most 4096
// bytes of it. From a terminal (a Windows console) the typed characters are not shown
// while Bez_Ozveny, and a Windows console's UTF-16 becomes UTF-8; from a file or a pipe
// the bytes come as they are. False when nothing could be read (input closed at once).
bool Precist_Radek_Vstupu(std::string& Utf8, bool Bez_Ozveny);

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
