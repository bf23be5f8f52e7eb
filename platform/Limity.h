#pragma once
// Process-wide settings of how the operating system treats the program's own limits.

namespace platforma {

// A write beyond the process's file-size limit (ulimit -f) fails like a full disk
// instead of ending the process by a signal: the line or file is then lost, the
// program goes on. Called once at program start.
void Zapis_Nad_Limit_Bez_Signalu();

}  // namespace platforma
