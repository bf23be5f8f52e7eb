#pragma once
// The statements of the job lookup and the activity check, and how the idle time the
// server reports is read. Kept apart from the window so they can be checked alone.

#include <cstdint>
#include <string>

// A value as a double-quoted MySQL string literal: the backslash and the double quote
// (and a zero byte, should one ever arrive) are escaped, so no value can end the literal
// and change the statement.
std::string SQL_Retezec(const std::string& Hodnota);

// The job as a job of this computer.
std::string Dotaz_Lokalni_Zalohy(const std::string& Pocitac, const std::string& Nazev_Zalohy);
// The job as a job of another computer that backs up a share of this one (\\PC\...).
std::string Dotaz_Vzdalene_Zalohy(const std::string& Pocitac, const std::string& Nazev_Zalohy);
// The newest run record of the job.
std::string Dotaz_Aktivity(const std::string& pc, const std::string& data_name);

// Seconds since the last activity from the server's timediff text. Empty (nothing known):
// 86400. A difference of a day or more counts with its full length (timediff gives up to
// 838:59:59), so a backup silent for days is inactive; a negative one, or a text that is
// no time at all, counts as 0 (clocks out of step must not end anything).
int64_t Sekundy_Necinnosti(const std::string& Text);

// A process id from a cell of the run record, read as the server converts a text to an
// integer: blanks around the number, a sign, and a fraction of zeros ("1234.0") are
// allowed; an empty cell is 0. False for a text the server would have to cut to get a
// number ("12a", "1234.5", "1e3"), for no number at all, and beyond 32 bits.
bool Id_Procesu_Z_Textu(const std::string& Text, int32_t& Id);
