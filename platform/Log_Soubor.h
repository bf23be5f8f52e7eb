#pragma once
// The operating-system side of the log files. Paths are cp1250 and leave as UTF-8.
// Nothing here throws; every failure comes back as the result.

#include <string>

// Renames Z to Na unless Na exists. 0 renamed; 1 Na is taken; 2 another failure.
int Log_Prejmenovat_Bez_Prepsani(const std::string& Z, const std::string& Na);

// Opens the log for appending, creating it when missing, and holds it for writing:
// while the descriptor is open other processes may read the file, but a writer that
// meets it held gets -1 from here. -1 also for any other failure.
int Log_Otevrit_Pro_Zapis(const std::string& Cesta);

// Appends the whole line to a log opened by Log_Otevrit_Pro_Zapis, or nothing: when
// only part of it fits (a full disk, the file-size limit) the file is cut back to its
// length before the line, so a log never holds half a line. False when the line is lost.
bool Log_Pripojit_Radek(int Soubor, const std::string& Radek);

// Closes the descriptor (and with it the hold); -1 is ignored.
void Log_Zavrit_Soubor(int Soubor);
