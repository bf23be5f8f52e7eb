/*
 * Judges from repeated checks whether a job's run hangs and whether it may be started again.
 * Posoudit_Server tells whether a read counts, Kontrola_Uspela folds it into the caller's
 * TSledovani, and Rozhodnout then decides from that state without changing it. Od_ms is the shared
 * stopwatch: a changed record, a gap, a clock step or a new start resets it, and a hang needs it
 * to reach the limit.
 */
#include "util/Hlidani.h"

#include <algorithm>
#include <cstdlib>
#include <random>

#include "util/Text.h"

void Kontrola_Selhala(TSledovani&) {
  // Nothing is forgotten: a blip of the network or one refused connection is no gap in
  // the watch. An outage longer than the gap begins it anew at the next read.
}

void Sledovani_Znovu(TSledovani& S) {
  // Videno, Otisk and the count of starts stay, so a record that changed meanwhile is still
  // noticed.
  S.Od_ms = -1;
  S.Posledni_ms = -1;
}

TZacatek_Sledovani Kontrola_Uspela(TSledovani& S, const TPozorovani& P, int64_t Ted_ms,
                                   int64_t Stena_ms, int64_t Limit_s) {
  // No record counts as an empty fingerprint, so a record that appears or vanishes is a change
  // too.
  const std::string Otisk = P.Ma_Zaznam ? P.Otisk : std::string();
  TZacatek_Sledovani Zacatek = TZacatek_Sledovani::Zadny;
  if (S.Videno && Otisk != S.Otisk) {
    Zacatek = TZacatek_Sledovani::Zmena;
    if (S.Pokusy > 0 || S.Vzdano) {
      // A change after a silence of a limit or more (the started backup's own record, a
      // hung one that stirred) begins a streak; one that lasts a limit is a cure.
      if (S.Zije_Od_ms < 0 || Ted_ms - S.Posledni_Zmena_ms >= Limit_s * 1000) S.Zije_Od_ms = Ted_ms;
      S.Posledni_Zmena_ms = Ted_ms;
      // With a limit of 600 s, changes at 0, 300 and 600 s cure the hang at the third. The minimum
      // of 1 ms keeps a zero limit from curing at a streak's first change.
      if ((P.Ma_Zaznam && P.Skoncil) || Ted_ms - S.Zije_Od_ms >= std::max<int64_t>(Limit_s * 1000, 1)) {
        // The job works again: a later hang is another one, with starts of its own.
        S.Pokusy = 0;
        S.Vzdano = false;
        S.Zije_Od_ms = -1;
      }
    }
    // Compared by id, because the old record may still change without being the started backup's
    // own.
    if (S.Spustena && P.Ma_Zaznam && P.Id != S.Zaznam_Pri_Startu) S.Spustena = false;
  } else if (S.Od_ms < 0 || S.Posledni_ms < 0) {
    Zacatek = TZacatek_Sledovani::Prvni;
  } else if (Ted_ms - S.Posledni_ms > Max_Mezera_Kontrol_ms || Ted_ms < S.Posledni_ms) {
    Zacatek = TZacatek_Sledovani::Mezera;
  } else if (std::llabs((Stena_ms - S.Posledni_Stena_ms) - (Ted_ms - S.Posledni_ms)) >
             Max_Skok_Hodin_ms) {
    // Example: 10000 ms monotonic against 16000 ms of wall clock differ by 6000, above the allowed
    // 5000.
    Zacatek = TZacatek_Sledovani::Skok_Hodin;
  }
  if (Zacatek != TZacatek_Sledovani::Zadny) S.Od_ms = Ted_ms;
  S.Videno = true;
  S.Otisk = Otisk;
  // Moved at every successful check, so gaps and clock steps are measured between neighbouring
  // checks, not from Od_ms.
  S.Posledni_ms = Ted_ms;
  S.Posledni_Stena_ms = Stena_ms;
  return Zacatek;
}

int64_t Sledovano_ms(const TSledovani& S, int64_t Ted_ms) {
  return S.Od_ms < 0 || Ted_ms < S.Od_ms ? 0 : Ted_ms - S.Od_ms;
}

TRozhodnuti Rozhodnout(const TSledovani& S, const TPozorovani& P, int64_t Ted_ms, int64_t Limit_s,
                       bool Vzdalena, int Pocet_Pokusu) {
  if (!P.Ma_Zaznam) return TRozhodnuti::Bez_Zaznamu;
  if (P.Skoncil) return TRozhodnuti::Skoncil;
  if (P.Necinnost_s < Limit_s) return TRozhodnuti::Aktivni;
  // Idle by the record alone proves nothing: the backup cannot write while the database
  // is away, while this computer stands still, or when the server's clock has jumped.
  if (S.Od_ms < 0 || Sledovano_ms(S, Ted_ms) < Limit_s * 1000) return TRozhodnuti::Sleduje;
  if (Vzdalena) return TRozhodnuti::Vzdalena;
  if (S.Vzdano) return TRozhodnuti::Vzdano;
  // With a bound of 3, Pokusy 0 to 2 give Obnovit and 3 gives Vzdat, repeated until the caller
  // sets Vzdano.
  if (S.Pokusy >= Pocet_Pokusu) return TRozhodnuti::Vzdat;
  return TRozhodnuti::Obnovit;
}

void Zaloha_Spustena(TSledovani& S, const std::string& Id_Zaznamu, int64_t Ted_ms) {
  ++S.Pokusy;
  S.Spustena = true;
  S.Zaznam_Pri_Startu = Id_Zaznamu;
  // Changes from before this start must not count towards a cure.
  S.Zije_Od_ms = -1;
  if (S.Od_ms >= 0) S.Od_ms = Ted_ms;
}

void Start_Neproveden(TSledovani& S, bool Pocita, int64_t Ted_ms) {
  if (Pocita) ++S.Pokusy;
  // Even an uncounted failure restarts the wait; an unwatched run stays unwatched.
  if (S.Od_ms >= 0) S.Od_ms = Ted_ms;
}

void Spustena_Skoncila(TSledovani& S) { S.Spustena = false; }

int Prvni_Kontrola_ms(int Interval_ms) {
  if (Interval_ms <= 1) return Interval_ms;
  static std::mt19937 Nahoda(std::random_device{}());
  // For 10000 this draws 5000 to 14999. Intervals of 1 or less returned above, as 0 would give an
  // upper bound below the lower.
  std::uniform_int_distribution<int> Okamzik(Interval_ms / 2, Interval_ms / 2 + Interval_ms - 1);
  return Okamzik(Nahoda);
}

TPosudek_Serveru Posoudit_Server(const TServer_Cteni& S, const std::string& Minuly_Server,
                                 int64_t Interval_s) {
  auto Posudek = [](TStav_Serveru Stav, std::string Duvod) { return TPosudek_Serveru{Stav, std::move(Duvod)}; };
  // The first obstacle found is the one reported, so the order of these tests matters.
  if (S.Zamceno)
    return Posudek(TStav_Serveru::Zamek,
                   CZ("tabulka běhů je zamčena (FLUSH TABLES WITH READ LOCK, LOCK TABLES): zápisy čekají"));
  if (S.Galera && (S.Galera_Stav != "Synced" || S.Galera_Cluster != "Primary" || !S.Galera_Pripraven))
    return Posudek(TStav_Serveru::Nesynchronizovan,
                   CZ("uzel clusteru Galera není synchronizován: stav ") + S.Galera_Stav + ", cluster " +
                       S.Galera_Cluster + (S.Galera_Pripraven ? "" : CZ(", nepřipraven")));
  bool Replika = false;
  if (S.Znamky_Repliky) {
    if (S.Replikace_Nelze && S.Jen_Pro_Cteni)
      return Posudek(TStav_Serveru::Jen_Pro_Cteni,
                     CZ("server je jen pro čtení (read_only); zda replikuje, nelze zjistit: uživateli chybí "
                        "oprávnění SLAVE MONITOR"));
    if (S.Replikace_Nelze)
      return Posudek(TStav_Serveru::Nelze_Zjistit,
                     CZ("server dříve replikoval a stav replikace nelze zjistit: uživateli chybí oprávnění "
                        "SLAVE MONITOR"));
    for (const TKanal_Replikace& K : S.Kanaly) {
      const std::string Kanal = K.Nazev.empty() ? std::string() : CZ(" (spojení ") + K.Nazev + ")";
      // An unknown delay (-1) counts as stopped replication, even when both threads say Yes.
      if (K.IO != "Yes" || K.SQL != "Yes" || K.Zpozdeni_s < 0)
        return Posudek(TStav_Serveru::Replikace_Stoji, CZ("replikace neběží") + Kanal +
                                                           ": Slave_IO_Running " + K.IO +
                                                           ", Slave_SQL_Running " + K.SQL);
      // With an interval of 10 s, a lag of 9 passes and 10 does not.
      if (K.Zpozdeni_s >= Interval_s)
        return Posudek(TStav_Serveru::Replika_Pozadu,
                       CZ("replika je pozadu o ") + std::to_string(K.Zpozdeni_s) + " s" + Kanal);
    }
    // Without connections a read-only server is refused below, while a writable one goes on as an
    // ordinary server.
    Replika = !S.Kanaly.empty();
  }
  if (!Replika && S.Jen_Pro_Cteni)
    return Posudek(TStav_Serveru::Jen_Pro_Cteni, CZ("server je jen pro čtení (read_only) a nereplikuje"));
  if (!Minuly_Server.empty() && S.Identita != Minuly_Server)
    return Posudek(TStav_Serveru::Jiny_Server, CZ("je to jiný server než při minulé kontrole"));
  return Posudek(Replika ? TStav_Serveru::Replikuje : TStav_Serveru::Zapisuje, std::string());
}
