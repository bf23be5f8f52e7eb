#pragma once
// General helpers every module uses: string arrays, path pieces, system queries,
// the single-instance mark and program start. All texts are cp1250; paths use the
// system's separator ('/' on Linux, '\\' on Windows, which reads '/' as one too).
// No function throws; failures come back as the documented result.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

using TPoleString = std::vector<std::string>;

// Splits Text at every non-overlapping occurrence of Oddelovac into Cil.
void Seznam_To_Pole(const std::string& Text, const std::string& Oddelovac, TPoleString& Cil,
                    bool Ponechat_Prazdne);

std::string Pripona_Souboru(const std::string& Cesta);
std::string Jmeno_Souboru(const std::string& Cesta);
std::string Zmenit_Priponu(const std::string& Cesta, const std::string& Pripona);
std::string Odstranit_Koncova_Lomitka(const std::string& Text);
// Directory part of a path (up to, not including, the last separator).
std::string Adresar_Souboru(const std::string& Cesta);

// Full path of the running executable. Tests may stand in another path (the
// program's directory and role follow it); an empty text restores the real one.
std::string Cesta_Programu();
void Nastavit_Cestu_Programu(const std::string& Cesta);
std::string Adresar_Programu();
// Jmeno inside the folder Adresar, joined with this system's separator.
std::string V_Adresari(const std::string& Adresar, const std::string& Jmeno);
std::string Adresar_Windows();
std::string Rozvinout_SystemRoot(const std::string& Text);
std::string Adresar_Temp();
std::string Jmeno_Uzivatele();
std::string Jmeno_Pocitace();

// Version record as Windows reports it; the mapping is pure so it can be tested. On
// another system the query does not exist: Kod_Verze_Windows() is 0, the name empty.
struct TVerze_Windows {
  bool Nt = false;            // NT family (else 9x)
  uint32_t Major = 0;
  uint32_t Minor = 0;
  std::string Service_Pack;   // service-pack text
  bool Skutecna_Znama = false;  // the kernel's true version could be asked for
  uint32_t Skutecny_Build = 0;
  uint32_t Skutecny_Major = 0;  // true major version; 10 and 11 need 10 or more
};
int Kod_Verze_Windows(const TVerze_Windows& Verze);
int Kod_Verze_Windows();
std::string Verze_Windows(int Kod);
std::string Verze_Windows();

std::string IP_Adresa_Pocitace();
std::string Int64_Na_Text(int64_t Cislo);
// A decimal 32-bit integer with an optional sign and nothing else around it. False (and
// Hodnota unchanged) for any other text, an empty one or one beyond 32 bits.
bool Text_Na_Cislo(std::string_view Text, int32_t& Hodnota);
int64_t Velikost_Souboru(const std::string& Cesta);
int Nacist_Soubor(const std::string& Soubor, std::string& Cil);

// Splits a parameter text by the Windows command-line rules (quotes, backslashes
// before quotes) into separate arguments.
TPoleString Rozdelit_Prikazovy_Radek(const std::string& Parametry);
// The opposite for one argument: quoted by the same rules when it is empty or holds a
// blank, a tab or a double quote, so Rozdelit_Prikazovy_Radek gives it back whole.
std::string Uvozovat_Parametr(const std::string& Parametr);

// Single-instance mark: true when another process holds Instance. Then that process
// is asked to bring forward its window of class Trida and caption Titulek.
bool Aplikace_Uz_Bezi(const std::string& Instance, const std::string& Trida,
                      const std::string& Titulek);
// The running copy registers what answers such a request (the main window does).
// Called on the UI thread with the class and caption the other copy asked for.
using TObsluha_Instance = std::function<void(const std::string& Trida, const std::string& Titulek)>;
void Aplikace_Nastavit_Obsluhu(TObsluha_Instance Obsluha);

// Starts Program with the parameter text split by the Windows command-line rules, as a
// process of its own: on Linux its own session and standard streams on /dev/null, so an
// end of the caller, its terminal or its process group leaves it running. Zobrazit shows
// the program's window normally or hidden on Windows and has no effect on Linux. The
// child is reaped when it ends. On failure Duvod (when given) receives the system's text
// of the reason. It runs in the folder Slozka (the caller's when empty) and, on Windows,
// outside the caller's job object where the job allows it.
bool Spustit_Program(const std::string& Program, const std::string& Parametry, bool Zobrazit,
                     int64_t& Id_Procesu, std::string* Duvod = nullptr,
                     const std::string& Slozka = std::string());

// Title of the development environment's main window; a process-wide setting.
extern std::string Vyvojove_Prostredi_Titulek;
bool Bezi_Vyvojove_Prostredi();
