// Log lines per second: Log_Zapsat against the same line appended plainly in C (open,
// append, flush, close for every line, the time stamp formatted the same way).
// scripts/bench.sh turns the two rates into a ratio.

#include <benchmark/benchmark.h>

#include <sys/time.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "common/Pomocnik.h"
#include "log/Logovani.h"

namespace {

const std::string kZprava = "Kontroluji procesy zalohy dat ZALOHA0042...";

// Every run begins with an empty file, so both write into files of the same size.
void Log_Zapsat_Radky(benchmark::State& Stav) {
  test::Docasny_Adresar Adresar;
  TLog Log;
  Log_Nastavit(Log, (Adresar / "Log/PC/TRIVASTO_HLIDAC.EXE/ZALOHA_OK.log").string(), 0);
  for (auto _ : Stav) Log_Zapsat(Log, kZprava);
  Stav.SetItemsProcessed(Stav.iterations());
}

void Radky_V_C(benchmark::State& Stav) {
  test::Docasny_Adresar Adresar;
  std::filesystem::create_directories(Adresar / "Log/PC/TRIVASTO_HLIDAC.EXE");
  const std::string Soubor = (Adresar / "Log/PC/TRIVASTO_HLIDAC.EXE/ZALOHA_OK.log").string();
  for (auto _ : Stav) {
    struct timeval Cas;
    gettimeofday(&Cas, nullptr);
    struct tm Mistni;
    localtime_r(&Cas.tv_sec, &Mistni);
    char Razitko[32];
    std::strftime(Razitko, sizeof Razitko, "%Y-%m-%d %H:%M:%S", &Mistni);
    FILE* f = std::fopen(Soubor.c_str(), "ab");
    if (f == nullptr) {
      Stav.SkipWithError("fopen failed");
      break;
    }
    std::fprintf(f, "%s.%03d: %s\r\n", Razitko, static_cast<int>(Cas.tv_usec / 1000),
                 kZprava.c_str());
    std::fflush(f);
    std::fclose(f);
  }
  Stav.SetItemsProcessed(Stav.iterations());
}

}  // namespace

BENCHMARK(Log_Zapsat_Radky)->Name("log/Log_Zapsat");
BENCHMARK(Radky_V_C)->Name("log/C");
BENCHMARK_MAIN();
