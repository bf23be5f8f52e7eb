// The activity check's statement: through SQL_Dotaz against the same statement through
// the client library itself on a connection of the same kind (TCP to the local server,
// cp1250), and through SQL_Dotaz with one thousand against one million run records of
// many jobs. scripts/bench.sh turns the times into the two ratios.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/Dotazy.h"
#include "bench/Bench_Databaze.h"
#include "sql/SQLUnit.h"

namespace {

// The job that is looked for: present in both tables.
const std::string kPc = "PC02";
const std::string kZaloha = "ZALOHA0042";

struct TTabulka {
  int64_t Radku;     // run records
  int64_t Zaloh;     // jobs they belong to (a multiple of 20, the computers)
  std::string Databaze;
  TSQL Relace;
};

TTabulka Mala{1000, 100, {}, {}};
TTabulka Velka{1000000, 1000, {}, {}};
MYSQL* Primo = nullptr;  // a connection of the client library's own, on the small table

// Run records of Zaloh jobs on 20 computers, the job's newest record last by id.
void Naplnit(TTabulka& T) {
  T.Databaze = "trivasto_bench_" + std::to_string(getpid()) + "_" + std::to_string(T.Radku);
  bench::Vytvorit(T.Databaze);
  bench::Otevrit(T.Relace, T.Databaze);
  bench::Provest(T.Relace,
                 "insert into trivasto_log (pc, data_name, spusteno, id_procesu_trivasto, "
                 "id_procesu_robocopy, posledni_aktivita) select concat('PC', lpad(seq % 20, 2, "
                 "'0')), concat('ZALOHA', lpad(seq % " + std::to_string(T.Zaloh) + ", 4, '0')), "
                 "now() - interval seq minute, seq, seq + 1, now() - interval seq second from "
                 "seq_1_to_" + std::to_string(T.Radku));
  bench::Provest(T.Relace, "analyze table trivasto_log");
  bench::Provest(T.Relace, "select count(*) from trivasto_log");
  std::string Pocet;
  if (SQL_Hodnota(T.Relace, 0, 0, Pocet) != std::to_string(T.Radku))
    bench::Konec("table of " + T.Databaze + " holds " + Pocet + " rows");
}

void Pripojit_Primo(const std::string& Databaze) {
  Primo = MySQL.mysql_init(nullptr);
  unsigned int Limit = 10;
  MySQL.mysql_options(Primo, MYSQL_OPT_CONNECT_TIMEOUT, &Limit);
  MySQL.mysql_options(Primo, MYSQL_OPT_READ_TIMEOUT, &Limit);
  MySQL.mysql_options(Primo, MYSQL_OPT_WRITE_TIMEOUT, &Limit);
  if (MySQL.mysql_real_connect(Primo, bench::kHost.c_str(), bench::kUzivatel.c_str(),
                               bench::kHeslo.c_str(), Databaze.c_str(),
                               static_cast<unsigned>(bench::kPort), nullptr, 0) == nullptr)
    bench::Konec(std::string("client library connection: ") + MySQL.mysql_error(Primo));
  if (MySQL.mysql_query(Primo, "SET NAMES cp1250") != 0)
    bench::Konec(std::string("SET NAMES: ") + MySQL.mysql_error(Primo));
}

// What the check does with the statement: run it, keep the result, read the seven cells.
void Pres_SQL_Dotaz(benchmark::State& Stav, TTabulka& T) {
  const std::string Dotaz = Dotaz_Aktivity(kPc, kZaloha);
  std::string Bunky[7];
  for (auto _ : Stav) {
    if (SQL_Dotaz(T.Relace, Dotaz) != 0 || T.Relace.Pocet_Radku != 1) {
      Stav.SkipWithError("statement failed");
      break;
    }
    for (int s = 0; s < 7; ++s) SQL_Hodnota(T.Relace, 0, s, Bunky[s]);
    benchmark::DoNotOptimize(Bunky);
  }
}

// The same through the library's calls alone.
void Pres_Knihovnu(benchmark::State& Stav) {
  const std::string Dotaz = Dotaz_Aktivity(kPc, kZaloha);
  std::string Bunky[7];
  for (auto _ : Stav) {
    if (MySQL.mysql_real_query(Primo, Dotaz.data(), Dotaz.size()) != 0) {
      Stav.SkipWithError("statement failed");
      break;
    }
    MYSQL_RES* Vysledek = MySQL.mysql_store_result(Primo);
    MYSQL_ROW Radek = Vysledek == nullptr ? nullptr : MySQL.mysql_fetch_row(Vysledek);
    const unsigned long* Delky = Radek == nullptr ? nullptr : MySQL.mysql_fetch_lengths(Vysledek);
    if (Delky == nullptr) {
      if (Vysledek != nullptr) MySQL.mysql_free_result(Vysledek);
      Stav.SkipWithError("no row");
      break;
    }
    for (int s = 0; s < 7; ++s) {
      if (Radek[s] == nullptr)
        Bunky[s].clear();
      else
        Bunky[s].assign(Radek[s], Delky[s]);
    }
    benchmark::DoNotOptimize(Bunky);
    MySQL.mysql_free_result(Vysledek);
  }
}

// The check as the watchdog makes it: a connection for the read alone, set up as the
// opening sets one up (login, cp1250, the session's SQL mode, the database), the statement,
// the cells, and the connection closed again.
void Se_Spojenim(benchmark::State& Stav, TSQL& Relace) {
  const std::string Dotaz = Dotaz_Aktivity(kPc, kZaloha);
  std::string Bunky[7];
  for (auto _ : Stav) {
    if (SQL_Dotaz(Relace, Dotaz) != 0 || Relace.Pocet_Radku != 1) {
      Stav.SkipWithError(("statement failed: " + SQL_Text_Chyby(Relace)).c_str());
      break;
    }
    for (int s = 0; s < 7; ++s) SQL_Hodnota(Relace, 0, s, Bunky[s]);
    benchmark::DoNotOptimize(Bunky);
    SQL_Odpojit(Relace);
  }
}

TSQL Pres_TCP;
TSQL Pres_Soket;  // open only when the server's socket is reachable (MYSQL_UNIX_PORT)

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  bench::Pripravit_Knihovnu();
  Naplnit(Mala);
  Naplnit(Velka);
  Pripojit_Primo(Mala.Databaze);

  benchmark::RegisterBenchmark("kontrola/SQL_Dotaz/1000",
                               [](benchmark::State& s) { Pres_SQL_Dotaz(s, Mala); });
  benchmark::RegisterBenchmark("kontrola/knihovna/1000", Pres_Knihovnu);
  benchmark::RegisterBenchmark("kontrola/SQL_Dotaz/1000000",
                               [](benchmark::State& s) { Pres_SQL_Dotaz(s, Velka); });
  bench::Otevrit(Pres_TCP, Mala.Databaze);
  SQL_Odpojit(Pres_TCP);
  benchmark::RegisterBenchmark("kontrola_se_spojenim/tcp/1000",
                               [](benchmark::State& s) { Se_Spojenim(s, Pres_TCP); });
  std::string Chyba;
  if (SQL_Otevrit(Pres_Soket, "localhost", bench::kUzivatel, bench::kHeslo, Mala.Databaze, 0, Chyba) == 0) {
    SQL_Odpojit(Pres_Soket);
    benchmark::RegisterBenchmark("kontrola_se_spojenim/soket/1000",
                                 [](benchmark::State& s) { Se_Spojenim(s, Pres_Soket); });
  } else {
    std::fprintf(stderr, "bench: no local socket (%s): the socket's case left out\n", Chyba.c_str());
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  MySQL.mysql_close(Primo);
  SQL_Zavrit(Pres_TCP);
  SQL_Zavrit(Pres_Soket);
  for (TTabulka* T : {&Mala, &Velka}) {
    SQL_Zavrit(T->Relace);
    bench::Zrusit(T->Databaze);
  }
  return 0;
}
