#pragma once
// Running a short command and waiting for its answer (a service manager's request),
// beside the starts of Platforma.h (Procesy_Linux.cpp).
// Texts are the program's cp1250 texts. Nothing here throws.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace platforma {

// Runs Program with Argumenty (argv[0] included), its standard streams on /dev/null, and
// waits at most Limit_ms for it to end; one still running then is killed, so the caller
// never hangs on it. Its exit code; -1 when it could not be started, was ended by a
// signal or was killed for the time limit.
int Spustit_A_Pockat(const std::string& Program, const std::vector<std::string>& Argumenty,
                     int Limit_ms);

// Runs the command line Prikaz as the system runs one: through /bin/sh -c on Linux; on
// Windows as CreateProcessW takes the line, without a window. Promenne (names and values
// in cp1250) are added to its environment, which the child gets in UTF-8 on Linux and
// UTF-16 on Windows; its standard streams lead nowhere. Returns at once: a thread of its
// own waits for it and, once Limit_ms have passed, ends it with what it started (its
// process group; its job object on Windows). Po_Konci then gets, on that thread, an
// empty text when it exited with 0, else why not (cp1250). False, with the system's
// reason in Duvod, when it could not be started (Po_Konci is then never called).
using TPromenne_Prostredi = std::vector<std::pair<std::string, std::string>>;
bool Spustit_Prikaz_Na_Pozadi(const std::string& Prikaz, const TPromenne_Prostredi& Promenne,
                              int Limit_ms, std::function<void(const std::string&)> Po_Konci,
                              std::string& Duvod);
// The watcher's report to Po_Konci, the same on both systems: ended at the limit, by a
// signal (Linux), or with a non-zero exit code; an empty text otherwise.
void Ohlasit_Konec_Prikazu(const std::function<void(const std::string&)>& Po_Konci, bool Ukoncen,
                           int Limit_ms, int Kod, int Signal);

}  // namespace platforma
