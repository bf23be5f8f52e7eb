// The activity check's statement: through SQL_Dotaz against the same statement through
// the client library itself on a connection of the same kind (TCP to the local server,
// cp1250), and through SQL_Dotaz with one thousand against one million run records of
// many jobs. scripts/bench.sh turns the times into the two ratios.
//
// Beside it the check's statement without the server's state (as the check read the record
// before it asked what the server could take) and the statement without its locking read,
// so that what each part adds shows apart from the connection; and the check with a
// connection of its own either way. Each case counts the server's CPU time per statement
// or check (cpu_serveru_us, from /proc) in its tight loop: other clients of the same
// server add theirs.
//
// The server is that of scripts/mariadb.sh in TRIVASTO_MARIADB_DIR (by default
// /tmp/trivasto-mariadb), at the address and port it was started on; without its folder
// 127.0.0.1:3306, and the server's CPU time is not counted.
//
// TRIVASTO_BENCH_REPLIKA=DIR adds the cases of a server that looks like a replica: the
// server of scripts/mariadb.sh in folder DIR, read-only or one that has replicated, whose
// user trivasto may ask its replication (SLAVE MONITOR). There the check runs its second
// statement.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/Dotazy.h"
#include "app/Zaznam_Behu.h"
#include "bench/Bench_Databaze.h"
#include "bench/Bench_Procesy.h"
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

// The check's statement without the server's state: the job's newest run record alone, as
// the check read it before it also asked what the server could take.
const std::string kDotaz_Bez_Stavu_Serveru =
    "select spusteno,ukonceno,id_procesu_trivasto,id_procesu_robocopy,posledni_aktivita,"
    "concat(curdate(),\" \",curtime()),"
    "least(unix_timestamp()-unix_timestamp(posledni_aktivita),timestampdiff(second,posledni_aktivita,now())),"
    "least(unix_timestamp()-unix_timestamp(spusteno),timestampdiff(second,spusteno,now())),"
    "id from trivasto_log where pc=" + SQL_Retezec(kPc) + " and data_name=" + SQL_Retezec(kZaloha) +
    " order by id desc limit 1";

// The server's process whose CPU time the cases count; 0 when not known.
int64_t Pid_Serveru = 0;

// The server's CPU time over the loop of a case, per iteration, in microseconds.
class TCpu_Serveru {
 public:
  explicit TCpu_Serveru(int64_t Pid) : Pid_(Pid), Od_(Pid > 0 ? bench::Cas_CPU(Pid) : -1) {}
  void Zapsat(benchmark::State& Stav) const {
    const double Do = Pid_ > 0 ? bench::Cas_CPU(Pid_) : -1;
    if (Od_ < 0 || Do < 0 || Stav.iterations() == 0) return;
    Stav.counters["cpu_serveru_us"] = (Do - Od_) * 1e6 / static_cast<double>(Stav.iterations());
  }

 private:
  int64_t Pid_;
  double Od_;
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
  if (MySQL.mysql_real_connect(Primo, bench::Host.c_str(), bench::kUzivatel.c_str(),
                               bench::kHeslo.c_str(), Databaze.c_str(),
                               static_cast<unsigned>(bench::Port), nullptr, 0) == nullptr)
    bench::Konec(std::string("client library connection: ") + MySQL.mysql_error(Primo));
  if (MySQL.mysql_query(Primo, "SET NAMES cp1250") != 0)
    bench::Konec(std::string("SET NAMES: ") + MySQL.mysql_error(Primo));
}

// What the check does with the statement: run it, keep the result, read the seven cells.
void Pres_SQL_Dotaz(benchmark::State& Stav, TTabulka& T, const std::string& Dotaz) {
  std::string Bunky[7];
  const TCpu_Serveru Cpu(Pid_Serveru);
  for (auto _ : Stav) {
    if (SQL_Dotaz(T.Relace, Dotaz) != 0 || T.Relace.Pocet_Radku != 1) {
      Stav.SkipWithError("statement failed");
      break;
    }
    for (int s = 0; s < 7; ++s) SQL_Hodnota(T.Relace, 0, s, Bunky[s]);
    benchmark::DoNotOptimize(Bunky);
  }
  Cpu.Zapsat(Stav);
}

// The same through the library's calls alone.
void Pres_Knihovnu(benchmark::State& Stav) {
  const std::string Dotaz = Dotaz_Aktivity(kPc, kZaloha);
  std::string Bunky[7];
  const TCpu_Serveru Cpu(Pid_Serveru);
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
  Cpu.Zapsat(Stav);
}

// The check's read as the watchdog makes it (Precist_Beh: the record and what the server
// could take, on a server that may be a replica also its replication), the server's
// read-only state carried from one read to the next as the watchdog carries it. With
// Odpojit the connection is closed after each read, so each one connects and is set up as
// the opening sets one up (login, cp1250, the session's SQL mode, the database).
void Cteni(benchmark::State& Stav, TSQL& Relace, int64_t Pid, bool Odpojit) {
  TZaznam_Behu Z;
  std::string Dotaz;
  bool Jen_Pro_Cteni = false;
  const TCpu_Serveru Cpu(Pid);
  for (auto _ : Stav) {
    if (Precist_Beh(Relace, kPc, kZaloha, Jen_Pro_Cteni, false, Z, Dotaz) != 0 || Z.Server.Zamceno) {
      Stav.SkipWithError(("check failed: " + SQL_Text_Chyby(Relace)).c_str());
      break;
    }
    Jen_Pro_Cteni = Z.Server.Jen_Pro_Cteni;
    benchmark::DoNotOptimize(Z);
    if (Odpojit) SQL_Odpojit(Relace);
  }
  Cpu.Zapsat(Stav);
}

// The check with its own connection and the statement without the server's state, its nine
// cells read as the check read them then.
void Se_Spojenim_Bez_Stavu_Serveru(benchmark::State& Stav, TSQL& Relace) {
  TZaznam_Behu Z;
  const TCpu_Serveru Cpu(Pid_Serveru);
  for (auto _ : Stav) {
    if (SQL_Dotaz(Relace, kDotaz_Bez_Stavu_Serveru) != 0 || Relace.Pocet_Radku != 1) {
      Stav.SkipWithError(("statement failed: " + SQL_Text_Chyby(Relace)).c_str());
      break;
    }
    Z = Precist_Zaznam(Relace);
    benchmark::DoNotOptimize(Z);
    SQL_Odpojit(Relace);
  }
  Cpu.Zapsat(Stav);
}

// The replication of a server that looks like a replica, asked alone on a held connection.
void Replikace(benchmark::State& Stav, TSQL& Relace, int64_t Pid) {
  const TCpu_Serveru Cpu(Pid);
  for (auto _ : Stav) {
    if (SQL_Dotaz(Relace, Dotaz_Replikace()) != 0) {
      Stav.SkipWithError(("statement failed: " + SQL_Text_Chyby(Relace)).c_str());
      break;
    }
    benchmark::DoNotOptimize(Relace.Pocet_Radku);
  }
  Cpu.Zapsat(Stav);
}

TSQL Pres_TCP;
TSQL Pres_Soket;   // open only when the server's socket is reachable (MYSQL_UNIX_PORT)
TSQL Replika;      // the held connection to the replica-looking server
TSQL Replika_TCP;  // its check with a connection of its own

// The replica-looking server of folder Adresar: both connections opened, and the check must
// read it as a server whose replication it asks, and be told it, else its cases would
// measure something else. Its process.
int64_t Pripravit_Repliku(const std::string& Adresar) {
  const int64_t Pid = bench::Pid_Serveru(Adresar);
  const std::string Adresa = bench::Adresa_Serveru(Adresar);
  const int32_t Port = bench::Port_Serveru(Pid);
  std::string Chyba;
  for (TSQL* R : {&Replika, &Replika_TCP})
    if (SQL_Otevrit(*R, Adresa, bench::kUzivatel, bench::kHeslo, "trivasto", Port, Chyba) != 0)
      bench::Konec("cannot open trivasto on " + Adresa + ":" + std::to_string(Port) + ": " + Chyba);
  SQL_Odpojit(Replika_TCP);
  TZaznam_Behu Z;
  std::string Dotaz;
  if (Precist_Beh(Replika, kPc, kZaloha, false, false, Z, Dotaz) != 0)
    bench::Konec("the check failed on " + Adresa + ": " + SQL_Text_Chyby(Replika));
  if (!Z.Server.Znamky_Repliky || Z.Server.Replikace_Nelze)
    bench::Konec("the server of " + Adresar + " is neither read-only nor has it replicated, or user " +
                 bench::kUzivatel + " may not ask its replication (GRANT SLAVE MONITOR)");
  return Pid;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  const char* Slozka = std::getenv("TRIVASTO_MARIADB_DIR");
  const std::string Slozka_Serveru = Slozka != nullptr && *Slozka ? Slozka : "/tmp/trivasto-mariadb";
  if (std::filesystem::exists(std::filesystem::path(Slozka_Serveru) / "mariadbd.pid")) {
    Pid_Serveru = bench::Pid_Serveru(Slozka_Serveru);
    bench::Host = bench::Adresa_Serveru(Slozka_Serveru);
    bench::Port = bench::Port_Serveru(Pid_Serveru);
  } else {
    std::fprintf(stderr, "bench: no server in %s: %s:%d, its CPU time not counted\n", Slozka_Serveru.c_str(),
                 bench::Host.c_str(), bench::Port);
  }
  bench::Pripravit_Knihovnu();
  Naplnit(Mala);
  Naplnit(Velka);
  Pripojit_Primo(Mala.Databaze);

  // The three statements read the same record.
  const std::string Dotaz = Dotaz_Aktivity(kPc, kZaloha);
  const std::string Bez_Zamku = Dotaz_Aktivity(kPc, kZaloha, false);
  bench::Provest(Mala.Relace, Dotaz);
  const TZaznam_Behu Zaznam = Precist_Zaznam(Mala.Relace);
  for (const std::string* Jiny : {&kDotaz_Bez_Stavu_Serveru, &Bez_Zamku}) {
    bench::Provest(Mala.Relace, *Jiny);
    if (!Zaznam.Ma_Zaznam || !Stejny_Zaznam(Zaznam, Precist_Zaznam(Mala.Relace)))
      bench::Konec("another record read by " + *Jiny);
  }

  for (TTabulka* T : {&Mala, &Velka}) {
    const std::string Radku = "/" + std::to_string(T->Radku);
    benchmark::RegisterBenchmark(("kontrola/SQL_Dotaz" + Radku).c_str(),
                                 [T, Dotaz](benchmark::State& s) { Pres_SQL_Dotaz(s, *T, Dotaz); });
    if (T == &Mala) benchmark::RegisterBenchmark("kontrola/knihovna/1000", Pres_Knihovnu);
    benchmark::RegisterBenchmark(("kontrola/bez_zamku" + Radku).c_str(),
                                 [T, Bez_Zamku](benchmark::State& s) { Pres_SQL_Dotaz(s, *T, Bez_Zamku); });
    benchmark::RegisterBenchmark(("kontrola/bez_stavu_serveru" + Radku).c_str(), [T](benchmark::State& s) {
      Pres_SQL_Dotaz(s, *T, kDotaz_Bez_Stavu_Serveru);
    });
  }
  bench::Otevrit(Pres_TCP, Mala.Databaze);
  SQL_Odpojit(Pres_TCP);
  benchmark::RegisterBenchmark("kontrola_se_spojenim/tcp/1000",
                               [](benchmark::State& s) { Cteni(s, Pres_TCP, Pid_Serveru, true); });
  benchmark::RegisterBenchmark("kontrola_se_spojenim/tcp/1000/bez_stavu_serveru",
                               [](benchmark::State& s) { Se_Spojenim_Bez_Stavu_Serveru(s, Pres_TCP); });
  std::string Chyba;
  if (SQL_Otevrit(Pres_Soket, "localhost", bench::kUzivatel, bench::kHeslo, Mala.Databaze, 0, Chyba) == 0) {
    SQL_Odpojit(Pres_Soket);
    benchmark::RegisterBenchmark("kontrola_se_spojenim/soket/1000",
                                 [](benchmark::State& s) { Cteni(s, Pres_Soket, Pid_Serveru, true); });
  } else {
    std::fprintf(stderr, "bench: no local socket (%s): the socket's case left out\n", Chyba.c_str());
  }
  if (const char* R = std::getenv("TRIVASTO_BENCH_REPLIKA"); R != nullptr && *R) {
    const int64_t Pid = Pripravit_Repliku(R);
    benchmark::RegisterBenchmark("replika/show_all_slaves_status",
                                 [Pid](benchmark::State& s) { Replikace(s, Replika, Pid); });
    benchmark::RegisterBenchmark("replika/kontrola",
                                 [Pid](benchmark::State& s) { Cteni(s, Replika, Pid, false); });
    benchmark::RegisterBenchmark("replika/kontrola_se_spojenim/tcp",
                                 [Pid](benchmark::State& s) { Cteni(s, Replika_TCP, Pid, true); });
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  MySQL.mysql_close(Primo);
  for (TSQL* R : {&Pres_TCP, &Pres_Soket, &Replika, &Replika_TCP}) SQL_Zavrit(*R);
  for (TTabulka* T : {&Mala, &Velka}) {
    SQL_Zavrit(T->Relace);
    bench::Zrusit(T->Databaze);
  }
  return 0;
}
