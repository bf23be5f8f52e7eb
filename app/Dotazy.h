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
// The newest run record of the job: its start, end, the two process ids, the last
// activity, the server's date and time, then the seconds since the last activity and
// since the start as really elapsed, and the record's id (all NULL when the job has no
// run); then what the server could take: read_only, its identity, its name, whether its
// replication must be asked (Dotaz_Replikace), whether it is a Galera node ("wsrep") or,
// with Galera, the node's state, and, with Zkouska_Zamku, a locking read that fails
// (1205) while writes to the run table wait for a lock (a read-only server refuses it:
// 1290).
std::string Dotaz_Aktivity(const std::string& pc, const std::string& data_name, bool Zkouska_Zamku = true,
                           bool Galera = false);
// The server's replication connections, one row each (none on a server that does not
// replicate); needs the grant SLAVE MONITOR.
const char* Dotaz_Replikace();

// Seconds since the last activity from the server's text of them. Empty (nothing
// known): 86400. A long silence counts with its full length, so a backup silent for days
// is inactive; a negative difference, or a text that is no number, counts as 0 (clocks
// out of step must not end anything).
int64_t Sekundy_Necinnosti(const std::string& Text);
// The same for a run record: the seconds since its last activity (Od_Aktivity), or, with
// no activity yet, since the run began (Od_Startu); 86400 only when neither is known.
int64_t Sekundy_Necinnosti(const std::string& Od_Aktivity, const std::string& Od_Startu);
// Whole seconds of a text the server gives ("-12", "3600", "5.250000"); -1 for a
// negative one and for no number at all.
int64_t Sekundy_Z_Textu(const std::string& Text);

// A process id from a cell of the run record, read as the server converts a text to an
// integer: blanks around the number, a sign, and a fraction of zeros ("1234.0") are
// allowed; an empty cell is 0. False for a text the server would have to cut to get a
// number ("12a", "1234.5", "1e3"), for no number at all, and beyond 32 bits.
bool Id_Procesu_Z_Textu(const std::string& Text, int32_t& Id);
