#pragma once
// The start-up and shut-down sequence the family's programs share: configuration,
// window place and caption, log files; and at the end the window position.

#include <cstdint>
#include <string>

class TOkno;

// Nazev_Zalohy is the job name, upper-cased by the caller (cp1250).
void Start_Aplikace(TOkno* Hlavni_Okno, const std::string& Nazev_Zalohy);
void Konec_Aplikace(TOkno* Hlavni_Okno);

// Connection settings beyond host, user, password and database, from the database
// section of this computer (Pocitac set): the client library's file name, the time-outs,
// TLS with its CA file and the server's public key file. Missing keys keep the defaults
// and are never written back.
void Nacti_Nastaveni_SQL();

// Ends the process at once with Kod, without the shut-down sequence: for a program that
// may not run. Log files are closed after every line, so nothing is lost.
[[noreturn]] void Ukoncit_Aplikaci(int32_t Kod);
// The watchdog's exit code when the control database could not be opened within its wait.
inline constexpr int32_t Kod_Bez_Databaze = 3;
