#pragma once
// Running a short command and waiting for its answer (a service manager's request),
// beside the starts of Platforma.h (Procesy_Linux.cpp).
// Texts are the program's cp1250 texts. Nothing here throws.

#include <string>
#include <vector>

namespace platforma {

// Runs Program with Argumenty (argv[0] included), its standard streams on /dev/null, and
// waits at most Limit_ms for it to end; one still running then is killed, so the caller
// never hangs on it. Its exit code; -1 when it could not be started, was ended by a
// signal or was killed for the time limit.
int Spustit_A_Pockat(const std::string& Program, const std::vector<std::string>& Argumenty,
                     int Limit_ms);

}  // namespace platforma
