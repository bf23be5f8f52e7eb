#pragma once
// What a running process costs, read from /proc: its CPU time and its memory.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace bench {

// A field of /proc/PID/status in KiB ("VmRSS", "VmHWM"), or of smaps_rollup ("Rss", "Pss");
// -1 when the process or the field is gone.
inline int64_t Pamet_KiB(int64_t Pid, const std::string& Soubor, const std::string& Pole) {
  std::ifstream f("/proc/" + std::to_string(Pid) + "/" + Soubor);
  std::string Radek;
  while (std::getline(f, Radek))
    if (Radek.rfind(Pole + ":", 0) == 0) return std::atoll(Radek.c_str() + Pole.size() + 1);
  return -1;
}

// User plus system CPU time of the process, in seconds; -1 when it is gone.
inline double Cas_CPU(int64_t Pid) {
  std::ifstream f("/proc/" + std::to_string(Pid) + "/stat");
  std::string Text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  const size_t Za_Jmenem = Text.rfind(')');
  if (Za_Jmenem == std::string::npos || Za_Jmenem + 2 > Text.size()) return -1;
  std::istringstream Pole(Text.substr(Za_Jmenem + 2));
  std::string Hodnota;
  long long utime = 0, stime = 0;
  // After the name: state is field 3; utime and stime are fields 14 and 15.
  int Cislo = 3;
  for (; Cislo <= 15 && Pole >> Hodnota; ++Cislo) {
    if (Cislo == 14) utime = std::atoll(Hodnota.c_str());
    if (Cislo == 15) stime = std::atoll(Hodnota.c_str());
  }
  if (Cislo <= 15) return -1;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace bench
