#pragma once
// The watch's pauses come from one place, so tests can run the cycle without waiting.

#include <functional>

#include "ui/Aplikace.h"  // Zpracovat_Zpravy: pending window messages are handled now

// A blocking pause of whole seconds; the window does not react meanwhile.
extern std::function<void(int Sekundy)> Pauza;
