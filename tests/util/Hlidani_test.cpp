// The watch's rules as tables: when a run counts as hung, what begins the watch anew, and
// how the starts of one hang are counted.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "util/Hlidani.h"

namespace {

constexpr int64_t kLimit_s = 60;
constexpr int64_t kStena = INT64_C(1800000000000);  // the wall clock at monotonic 0

TPozorovani Zaznam(const std::string& Id, const std::string& Aktivita, int64_t Necinnost_s,
                   bool Skoncil = false) {
  TPozorovani P;
  P.Ma_Zaznam = true;
  P.Id = Id;
  P.Otisk = Id + "|" + Aktivita;
  P.Necinnost_s = Necinnost_s;
  P.Skoncil = Skoncil;
  return P;
}

// One check: what was read, when by each clock.
struct TKrok {
  int64_t Ted_ms;
  int64_t Posun_Steny_ms = 0;  // how far the wall clock has stepped since monotonic 0
  bool Selhala = false;        // the read failed
  TPozorovani P = Zaznam("7", "a", 3600);
};

TRozhodnuti Projit(TSledovani& S, const std::vector<TKrok>& Kroky, int Pokusu = 3,
                   bool Vzdalena = false) {
  TRozhodnuti R = TRozhodnuti::Bez_Zaznamu;
  for (const TKrok& K : Kroky) {
    if (K.Selhala) {
      Kontrola_Selhala(S);
      continue;
    }
    Kontrola_Uspela(S, K.P, K.Ted_ms, kStena + K.Ted_ms + K.Posun_Steny_ms, kLimit_s);
    R = Rozhodnout(S, K.P, K.Ted_ms, kLimit_s, Vzdalena, Pokusu);
  }
  return R;
}

// Checks every ten seconds from Od to Do (both included), nothing else happening.
std::vector<TKrok> Kontroly(int64_t Od_s, int64_t Do_s, int64_t Posun_Steny_ms = 0) {
  std::vector<TKrok> K;
  for (int64_t t = Od_s; t <= Do_s; t += 10) K.push_back({t * 1000, Posun_Steny_ms});
  return K;
}

// The same with another record read at each.
std::vector<TKrok> Kontroly_Z(int64_t Od_s, int64_t Do_s, const TPozorovani& P) {
  std::vector<TKrok> K = Kontroly(Od_s, Do_s);
  for (TKrok& k : K) k.P = P;
  return K;
}

std::vector<TKrok> operator+(std::vector<TKrok> A, const std::vector<TKrok>& B) {
  A.insert(A.end(), B.begin(), B.end());
  return A;
}

TEST(Hlidani, HungOnlyAfterTheWholeLimitWatchedThroughChecksThatAgree) {
  struct Pripad {
    const char* Nazev;
    std::vector<TKrok> Kroky;
    TRozhodnuti Ocekavane;
  };
  const TPozorovani Aktivni = Zaznam("7", "a", 59);
  const TPozorovani Skoncena = Zaznam("7", "a", 3600, true);
  const std::vector<Pripad> Pripady = {
      {"idle by the record, the watchdog's first check", Kontroly(0, 0), TRozhodnuti::Sleduje},
      {"watched 50 s", Kontroly(0, 50), TRozhodnuti::Sleduje},
      {"watched the whole limit", Kontroly(0, 60), TRozhodnuti::Obnovit},
      {"watched the whole limit, a record idle 59 s", Kontroly(0, 50) + std::vector<TKrok>{{60000, 0, false, Aktivni}},
       TRozhodnuti::Aktivni},
      {"the run ended", Kontroly(0, 50) + std::vector<TKrok>{{60000, 0, false, Skoncena}}, TRozhodnuti::Skoncil},
      {"a failed check at 30 s (one refused connection) is no gap",
       Kontroly(0, 20) + std::vector<TKrok>{{30000, 0, true}} + Kontroly(40, 60), TRozhodnuti::Obnovit},
      {"two failed checks leave 30 s between the reads: still none",
       Kontroly(0, 20) + std::vector<TKrok>{{30000, 0, true}, {40000, 0, true}} + Kontroly(50, 60),
       TRozhodnuti::Obnovit},
      {"three failed checks leave 40 s: the watch begins anew",
       Kontroly(0, 20) + std::vector<TKrok>{{30000, 0, true}, {40000, 0, true}, {50000, 0, true}} +
           Kontroly(60, 110),
       TRozhodnuti::Sleduje},
      {"... and a limit after that outage the run is hung",
       Kontroly(0, 20) + std::vector<TKrok>{{30000, 0, true}, {40000, 0, true}, {50000, 0, true}} +
           Kontroly(60, 120),
       TRozhodnuti::Obnovit},
      {"checks 30 s apart still watch", {{0}, {30000}, {60000}}, TRozhodnuti::Obnovit},
      {"checks 31 s apart (paused, asleep) begin it anew", {{0}, {31000}, {62000}}, TRozhodnuti::Sleduje},
      {"a gap at 30 s, watched 60 s after it", Kontroly(0, 20) + Kontroly(60, 120), TRozhodnuti::Obnovit},
      {"the wall clock stepped an hour at 40 s", Kontroly(0, 30) + Kontroly(40, 90, 3600000), TRozhodnuti::Sleduje},
      {"... a limit after the step", Kontroly(0, 30) + Kontroly(40, 100, 3600000), TRozhodnuti::Obnovit},
      {"the wall clock stepped back 6 s", Kontroly(0, 30) + Kontroly(40, 90, -6000), TRozhodnuti::Sleduje},
      {"the wall clock drifted 5 s", Kontroly(0, 30) + Kontroly(40, 60, 5000), TRozhodnuti::Obnovit},
      {"new activity at 30 s begins it anew", Kontroly(0, 20) + Kontroly_Z(30, 80, Zaznam("7", "b", 3600)),
       TRozhodnuti::Sleduje},
      {"... a limit after it the run is hung", Kontroly(0, 20) + Kontroly_Z(30, 90, Zaznam("7", "b", 3600)),
       TRozhodnuti::Obnovit},
      {"a newer record at 30 s begins it anew", Kontroly(0, 20) + Kontroly_Z(30, 80, Zaznam("8", "a", 3600)),
       TRozhodnuti::Sleduje},
  };
  for (const Pripad& P : Pripady) {
    TSledovani S;
    EXPECT_EQ(Projit(S, P.Kroky), P.Ocekavane) << P.Nazev;
  }
  // A remote job is only said to hang, and no earlier than a local one.
  TSledovani S;
  EXPECT_EQ(Projit(S, Kontroly(0, 50), 3, true), TRozhodnuti::Sleduje);
  EXPECT_EQ(Projit(S, Kontroly(60, 60), 3, true), TRozhodnuti::Vzdalena);
  // No record: nothing to judge.
  TSledovani Bez;
  EXPECT_EQ(Projit(Bez, {{0, 0, false, TPozorovani()}}), TRozhodnuti::Bez_Zaznamu);
}

TEST(Hlidani, StartsOfOneHangAreCountedThroughTheStartedBackupsRecordsUntilTheJobWorks) {
  TSledovani S;
  EXPECT_EQ(Projit(S, Kontroly(0, 60), 2), TRozhodnuti::Obnovit);
  Zaloha_Spustena(S, "7", 62000);
  EXPECT_TRUE(S.Spustena);
  // The started backup gets the limit from its start; this one hangs before its record.
  EXPECT_EQ(Projit(S, Kontroly(70, 120), 2), TRozhodnuti::Sleduje);
  EXPECT_EQ(Projit(S, Kontroly(130, 130), 2), TRozhodnuti::Obnovit);
  Zaloha_Spustena(S, "7", 131000);
  EXPECT_EQ(S.Pokusy, 2);
  // The next writes its record and hangs the same way (the target disk is full): no cure,
  // the count goes on, and once both starts are used it is said.
  EXPECT_EQ(Projit(S, Kontroly_Z(140, 190, Zaznam("8", "a", 3600)), 2), TRozhodnuti::Sleduje);
  EXPECT_FALSE(S.Spustena);
  EXPECT_EQ(S.Pokusy, 2);
  EXPECT_EQ(Projit(S, Kontroly_Z(200, 200, Zaznam("8", "a", 3600)), 2), TRozhodnuti::Vzdat);
  S.Vzdano = true;
  EXPECT_EQ(Projit(S, Kontroly_Z(210, 600, Zaznam("8", "a", 3600)), 2), TRozhodnuti::Vzdano);
  // One write of activity is no cure either, nor a second after a silence of a limit.
  EXPECT_EQ(Projit(S, Kontroly_Z(610, 670, Zaznam("8", "b", 3600)), 2), TRozhodnuti::Vzdano);
  EXPECT_TRUE(S.Vzdano);
  Projit(S, Kontroly_Z(680, 680, Zaznam("8", "c", 3600)), 2);
  Projit(S, Kontroly_Z(700, 700, Zaznam("8", "d", 3600)), 2);
  EXPECT_TRUE(S.Vzdano);
  // Activity that goes on a whole limit, each write less than a limit after the last:
  // the job works again, and its next hang has starts of its own.
  EXPECT_EQ(Projit(S, Kontroly_Z(740, 740, Zaznam("8", "e", 3600)), 2), TRozhodnuti::Sleduje);
  EXPECT_EQ(S.Pokusy, 0);
  EXPECT_FALSE(S.Vzdano);
  EXPECT_EQ(Projit(S, Kontroly_Z(750, 800, Zaznam("8", "e", 3600)), 2), TRozhodnuti::Obnovit);
  // So does a run that ended (the watch ends with it).
  TSledovani K;
  Projit(K, Kontroly(0, 60));
  Zaloha_Spustena(K, "7", 62000);
  Projit(K, {{70000, 0, false, Zaznam("8", "a", 0, true)}});
  EXPECT_EQ(K.Pokusy, 0);
  // A failed check keeps the count: the database away is no new hang.
  TSledovani F;
  Projit(F, Kontroly(0, 60), 2);
  Zaloha_Spustena(F, "7", 62000);
  Projit(F, {{70000, 0, true}, {80000}}, 2);
  EXPECT_EQ(F.Pokusy, 1);
  EXPECT_TRUE(F.Spustena);
  // A failed start counts and waits a limit; a refused one waits and does not count.
  Start_Neproveden(F, true, 80000);
  EXPECT_EQ(F.Pokusy, 2);
  EXPECT_EQ(Projit(F, Kontroly(90, 130), 2), TRozhodnuti::Sleduje);
  TSledovani R;
  Projit(R, Kontroly(0, 60));
  Start_Neproveden(R, false, 60000);
  EXPECT_EQ(R.Pokusy, 0);
  EXPECT_EQ(Projit(R, Kontroly(70, 110)), TRozhodnuti::Sleduje);
  EXPECT_EQ(Projit(R, Kontroly(120, 120)), TRozhodnuti::Obnovit);
  // No starts allowed at all: said at the first hang.
  TSledovani Nula;
  EXPECT_EQ(Projit(Nula, Kontroly(0, 60), 0), TRozhodnuti::Vzdat);
}

}  // namespace

TEST(Hlidani, FirstPeriodicCheckFallsAnywhereInAWholeIntervalAroundTheInterval) {
  // Watchdogs started together: their first periodic checks spread over a whole interval
  // (from half of it to one and a half), so from then on they meet the server apart.
  int Nejdrive = Interval_Kontrol_ms, Nejpozdeji = 0;
  for (int i = 0; i < 400; ++i) {
    const int t = Prvni_Kontrola_ms(static_cast<int>(Interval_Kontrol_ms));
    ASSERT_GE(t, Interval_Kontrol_ms / 2);
    ASSERT_LT(t, Interval_Kontrol_ms * 3 / 2);
    Nejdrive = std::min(Nejdrive, t);
    Nejpozdeji = std::max(Nejpozdeji, t);
  }
  EXPECT_LT(Nejdrive, Interval_Kontrol_ms * 6 / 10);
  EXPECT_GT(Nejpozdeji, Interval_Kontrol_ms * 14 / 10);
}

TEST(Hlidani, RecordCountsOnlyFromAServerThatTookOrReplicatedTheBackupsWrites) {
  const std::string kTen = "db1 3306 1 /var/lib/mysql/";
  auto Server = [&] {
    TServer_Cteni S;
    S.Identita = kTen;
    S.Nazev = "db1:3306";
    return S;
  };
  auto Kanal = [](const char* IO, const char* SQL, int64_t Zpozdeni, const char* Nazev = "") {
    return TKanal_Replikace{Nazev, IO, SQL, Zpozdeni};
  };
  struct TPripad {
    const char* Co;
    TServer_Cteni S;
    std::string Minuly;
    TStav_Serveru Stav;
  };
  std::vector<TPripad> Pripady;
  // Minuly: the server of the previous check, this one unless named.
  auto Pridat = [&](const char* Co, auto Uprava, TStav_Serveru Stav, const char* Minuly = nullptr) {
    TServer_Cteni S = Server();
    Uprava(S);
    Pripady.push_back({Co, S, Minuly ? Minuly : kTen, Stav});
  };
  using St = TStav_Serveru;
  Pridat("a primary that takes writes", [](TServer_Cteni&) {}, St::Zapisuje);
  Pridat("the first check knows no server before", [](TServer_Cteni&) {}, St::Zapisuje, "");
  Pridat("writes wait for a lock", [](TServer_Cteni& S) { S.Zamceno = true; }, St::Zamek);
  Pridat("read-only without replication", [](TServer_Cteni& S) {
    S.Jen_Pro_Cteni = S.Znamky_Repliky = true;
  }, St::Jen_Pro_Cteni);
  Pridat("a replica in step", [&](TServer_Cteni& S) {
    S.Jen_Pro_Cteni = S.Znamky_Repliky = true;
    S.Kanaly = {Kanal("Yes", "Yes", 0)};
  }, St::Replikuje);
  Pridat("a replica behind by less than an interval", [&](TServer_Cteni& S) {
    S.Znamky_Repliky = true;
    S.Kanaly = {Kanal("Yes", "Yes", 9)};
  }, St::Replikuje);
  Pridat("a replica behind by an interval", [&](TServer_Cteni& S) {
    S.Znamky_Repliky = true;
    S.Kanaly = {Kanal("Yes", "Yes", 10)};
  }, St::Replika_Pozadu);
  Pridat("replication stopped on a writable replica", [&](TServer_Cteni& S) {
    S.Znamky_Repliky = true;
    S.Kanaly = {Kanal("No", "No", -1)};
  }, St::Replikace_Stoji);
  Pridat("the primary unreachable: no lag known", [&](TServer_Cteni& S) {
    S.Znamky_Repliky = true;
    S.Kanaly = {Kanal("Connecting", "Yes", -1)};
  }, St::Replikace_Stoji);
  Pridat("one of two sources stopped", [&](TServer_Cteni& S) {
    S.Znamky_Repliky = true;
    S.Kanaly = {Kanal("Yes", "Yes", 0, "a"), Kanal("Yes", "No", -1, "b")};
  }, St::Replikace_Stoji);
  Pridat("a writable former replica that will not say how it replicates", [](TServer_Cteni& S) {
    S.Znamky_Repliky = S.Replikace_Nelze = true;
  }, St::Nelze_Zjistit);
  Pridat("a read-only server that will not say whether it replicates", [](TServer_Cteni& S) {
    S.Jen_Pro_Cteni = S.Znamky_Repliky = S.Replikace_Nelze = true;
  }, St::Jen_Pro_Cteni);
  Pridat("a former replica now writable, its replication removed", [](TServer_Cteni& S) {
    S.Znamky_Repliky = true;
  }, St::Zapisuje);
  Pridat("a synced node of the primary component", [](TServer_Cteni& S) {
    S.Galera = S.Galera_Pripraven = true;
    S.Galera_Stav = "Synced";
    S.Galera_Cluster = "Primary";
  }, St::Zapisuje);
  Pridat("a donor node", [](TServer_Cteni& S) {
    S.Galera = S.Galera_Pripraven = true;
    S.Galera_Stav = "Donor/Desynced";
    S.Galera_Cluster = "Primary";
  }, St::Nesynchronizovan);
  Pridat("a node cut off from its cluster", [](TServer_Cteni& S) {
    S.Galera = true;
    S.Galera_Stav = "Initialized";
    S.Galera_Cluster = "non-Primary";
  }, St::Nesynchronizovan);
  Pridat("another server than at the previous check", [](TServer_Cteni& S) {
    S.Identita = "db2 3306 2 /var/lib/mysql/";
  }, St::Jiny_Server);
  Pridat("another server that is read-only says so first", [](TServer_Cteni& S) {
    S.Identita = "db2 3306 2 /var/lib/mysql/";
    S.Jen_Pro_Cteni = S.Znamky_Repliky = true;
  }, St::Jen_Pro_Cteni);
  for (const TPripad& P : Pripady) {
    const TPosudek_Serveru Posudek = Posoudit_Server(P.S, P.Minuly, Interval_Kontrol_ms / 1000);
    EXPECT_EQ(Posudek.Stav, P.Stav) << P.Co;
    // A record that does not count always says why; one that counts says nothing.
    EXPECT_EQ(Posudek.Duvod.empty(), Zaznam_Plati(P.Stav)) << P.Co;
  }
}
