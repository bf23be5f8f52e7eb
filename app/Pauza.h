#pragma once
// The watch's pauses, its clock and its way of ending a process come from one place, so
// tests can run the cycle without waiting and cause what only another system does.

#include <cstdint>
#include <functional>

#include "platform/Platforma.h"
#include "ui/Aplikace.h"  // Zpracovat_Zpravy: pending window messages are handled now

// A blocking pause of whole seconds; the window does not react meanwhile.
extern std::function<void(int Sekundy)> Pauza;
// Milliseconds of a clock that only goes forward (not the time of day).
extern std::function<int64_t()> Monotonni_ms;
// Milliseconds of this computer's wall clock (the time of day, which a time sync moves).
extern std::function<int64_t()> Stena_ms;
// Opens a process the run record names (platforma::Otevrit_Proces).
extern std::function<int(int64_t Pid, platforma::TProces& Proces)> Otevrit_Proces_Behu;
// Asks the system to end a process of the run (platforma::Ukoncit_Otevreny_Proces).
extern std::function<int(platforma::TProces& Proces)> Ukoncit_Proces_Behu;
// How long an ended process may take to be gone before the backup is left unstarted.
extern int Limit_Konce_ms;
