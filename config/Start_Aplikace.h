#pragma once
// The start-up and shut-down sequence the family's programs share: configuration,
// window place and caption, log files; and at the end the window position.

#include <cstdint>
#include <string>

class TOkno;

// Nazev_Zalohy is the job name, upper-cased by the caller (cp1250).
void Start_Aplikace(TOkno* Hlavni_Okno, const std::string& Nazev_Zalohy);
void Konec_Aplikace(TOkno* Hlavni_Okno);

// Ends the process at once with Kod, without the shut-down sequence: for a program that
// may not run. Log files are closed after every line, so nothing is lost.
[[noreturn]] void Ukoncit_Aplikaci(int32_t Kod);
