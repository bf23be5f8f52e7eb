#pragma once
// The watch's pauses come from one place, so tests can run the cycle without waiting.

#include <functional>

// A blocking pause of whole seconds; the window does not react meanwhile.
extern std::function<void(int Sekundy)> Pauza;
// Pending window messages (a timer tick among them) are handled now.
void Zpracovat_Zpravy();
