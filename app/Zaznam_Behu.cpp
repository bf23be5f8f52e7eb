/*
 * Runs the statement for a job's newest run record and turns the first row of its result into a
 * TZaznam_Behu. Precist_Beh drives the read: it repeats the statement where the answer calls for
 * another form, has the row parsed, and asks the replication last. These steps share the result
 * held in the TSQL, which the replication query replaces, so the row must be parsed before it. The
 * other functions work on a record already read, without the database.
 */
#include "app/Zaznam_Behu.h"

#include "app/Dotazy.h"
#include "app/Pauza.h"
#include "sql/SQLUnit.h"
#include "util/Rutiny.h"
#include "util/Text.h"

TZaznam_Behu Precist_Zaznam(TSQL& SQL) {
  TZaznam_Behu Z;
  for (int Sloupec = 0; Sloupec < 9; ++Sloupec) SQL_Hodnota(SQL, 0, Sloupec, Z.Bunky[Sloupec]);
  Z.Ma_Zaznam = SQL.Pocet_Radku > 0 && !Z.Bunky[8].empty();
  // Both ids are parsed before the test, so P2 is filled even when P1 is not a number.
  const bool Platne_P1 = Id_Procesu_Z_Textu(Z.Bunky[2], Z.P1);
  const bool Platne_P2 = Id_Procesu_Z_Textu(Z.Bunky[3], Z.P2);
  Z.Platna_Id = Platne_P1 && Platne_P2;
  Z.Necinnost = Sekundy_Necinnosti(Z.Bunky[6], Z.Bunky[7]);
  const int64_t Od_Startu = Sekundy_Z_Textu(Z.Bunky[7]);  // -1: unknown, or in the future
  // Without a last activity the start stands in: an empty cell 6 and 90 in cell 7 give 90000 ms
  // for both ages. An unknown age stays -1 and is not scaled.
  const int64_t Od_Aktivity = Z.Bunky[6].empty() ? Od_Startu : Sekundy_Z_Textu(Z.Bunky[6]);
  Z.Vek.Od_Startu_ms = Od_Startu < 0 ? -1 : Od_Startu * 1000;
  Z.Vek.Od_Aktivity_ms = Od_Aktivity < 0 ? -1 : Od_Aktivity * 1000;
  return Z;
}

namespace {

// Server error numbers: a lock wait that NOWAIT gave up at once, and a grant missing.
constexpr unsigned int Chyba_Zamku = 1205;
constexpr unsigned int Chyba_Opravneni = 1227;
constexpr unsigned int Chyba_Jen_Pro_Cteni = 1290;

// The cells after the record: read_only, identity, name, replication to ask, Galera.
void Precist_Server(TSQL& SQL, TServer_Cteni& S) {
  std::string Bunka;
  S.Jen_Pro_Cteni = SQL_Hodnota(SQL, 0, 9, Bunka) == "1";
  SQL_Hodnota(SQL, 0, 10, S.Identita);
  SQL_Hodnota(SQL, 0, 11, S.Nazev);
  S.Znamky_Repliky = SQL_Hodnota(SQL, 0, 12, Bunka) == "1";
  // "wsrep" (a cluster node, not asked more), or its state: "WSREP_CLUSTER_STATUS=Primary
  // WSREP_GCOMM_UUID=... WSREP_LOCAL_STATE_COMMENT=Synced ..."
  TPoleString Polozky;
  Seznam_To_Pole(SQL_Hodnota(SQL, 0, 13, Bunka), " ", Polozky, false);
  // Plain "wsrep" has no equals sign, so the loop below skips it and only this line marks the
  // node.
  S.Galera = Bunka == "wsrep";
  for (const std::string& P : Polozky) {
    const size_t Rovna = P.find('=');
    if (Rovna == std::string::npos) continue;
    const std::string Jmeno = Velka_Pismena(P.substr(0, Rovna)), Hodnota = P.substr(Rovna + 1);
    S.Galera = true;
    if (Jmeno == "WSREP_LOCAL_STATE_COMMENT") S.Galera_Stav = Hodnota;
    else if (Jmeno == "WSREP_CLUSTER_STATUS") S.Galera_Cluster = Hodnota;
    else if (Jmeno == "WSREP_READY") S.Galera_Pripraven = Hodnota == "ON";
    else if (Jmeno == "WSREP_GCOMM_UUID") S.Identita += " " + Hodnota;  // a node restarted is new
  }
}

// The replication connections of SHOW ALL SLAVES STATUS, by their columns' names.
void Precist_Kanaly(TSQL& SQL, std::vector<TKanal_Replikace>& Kanaly) {
  auto Sloupec = [&](const char* Jmeno) {
    for (int32_t j = 0; j < SQL.Pocet_Sloupcu; ++j)
      if (SQL.Polozky[j].Jmeno == Jmeno) return j;
    return int32_t{-1};
  };
  const int32_t Nazev = Sloupec("Connection_name"), IO = Sloupec("Slave_IO_Running"),
                Vlakno = Sloupec("Slave_SQL_Running"), Zpozdeni = Sloupec("Seconds_Behind_Master");
  for (int32_t i = 0; i < SQL.Pocet_Radku; ++i) {
    TKanal_Replikace K;
    std::string Bunka;
    SQL_Hodnota(SQL, i, Nazev, K.Nazev);
    SQL_Hodnota(SQL, i, IO, K.IO);
    SQL_Hodnota(SQL, i, Vlakno, K.SQL);
    K.Zpozdeni_s = Sekundy_Z_Textu(SQL_Hodnota(SQL, i, Zpozdeni, Bunka));  // NULL: -1
    Kanaly.push_back(std::move(K));
  }
}

}  // namespace

int32_t Precist_Beh(TSQL& SQL, const std::string& pc, const std::string& data_name, bool Jen_Pro_Cteni,
                    bool Galera, TZaznam_Behu& Z, std::string& Dotaz) {
  Z = TZaznam_Behu();
  Dotaz = Dotaz_Aktivity(pc, data_name, !Jen_Pro_Cteni, Galera);
  int32_t Vysledek = SQL_Dotaz(SQL, Dotaz);
  if (Vysledek != 0 && !Jen_Pro_Cteni && SQL_Cislo_Chyby(SQL) == Chyba_Jen_Pro_Cteni) {
    Dotaz = Dotaz_Aktivity(pc, data_name, false, Galera);
    Vysledek = SQL_Dotaz(SQL, Dotaz);
  }
  if (Vysledek != 0) {
    if (SQL_Cislo_Chyby(SQL) != Chyba_Zamku) return Vysledek;
    // Z holds no record here, so Zamceno must be looked at before Ma_Zaznam is taken to mean a job
    // without runs.
    Z.Server.Zamceno = true;
    return 0;
  }
  Z = Precist_Zaznam(SQL);
  Precist_Server(SQL, Z.Server);
  // The second call passes Galera as true, so it cannot recurse again. The read-only flag is
  // copied before that call clears Z.
  if (Z.Server.Galera && !Galera) return Precist_Beh(SQL, pc, data_name, Z.Server.Jen_Pro_Cteni, true, Z, Dotaz);
  if (!Z.Server.Znamky_Repliky) return 0;
  if (const int32_t Vysledek = SQL_Dotaz(SQL, Dotaz_Replikace()); Vysledek != 0) {
    if (SQL_Cislo_Chyby(SQL) != Chyba_Opravneni) return Vysledek;
    Z.Server.Replikace_Nelze = true;
    return 0;
  }
  Precist_Kanaly(SQL, Z.Server.Kanaly);
  return 0;
}

bool Stejny_Zaznam(const TZaznam_Behu& A, const TZaznam_Behu& B) {
  // Cells 6 and 7 are ages that grow between reads and would make an unchanged run look different.
  for (int Sloupec : {0, 1, 2, 3, 4, 8})
    if (A.Bunky[Sloupec] != B.Bunky[Sloupec]) return false;
  return true;
}

int Otevrit_Proces_Zaznamu(int64_t Pid, platforma::TProces& Proces, const std::string& Program) {
  const int Nalez = Otevrit_Proces_Behu(Pid, Proces);
  // Without a name from the system the answer stays 4, as nothing then shows another program.
  if (Nalez == 4 && !Proces.Jmeno.empty() && !platforma::Proces_Je_Program(Proces, Program)) return 3;
  return Nalez;
}

TPozorovani Pozorovani_Zaznamu(bool Ma_Zaznam, const TZaznam_Behu& Z) {
  TPozorovani P;
  P.Ma_Zaznam = Ma_Zaznam;
  if (!Ma_Zaznam) return P;
  P.Id = Z.Bunky[8];
  // The separator keeps the cell borders: "12" and "3" give another text than "1" and "23".
  for (int Sloupec : {0, 1, 2, 3, 4, 8}) P.Otisk += Z.Bunky[Sloupec] + '\x1f';
  P.Skoncil = Z.Bunky[1] != "0000-00-00 00:00:00";
  P.Necinnost_s = Z.Necinnost;
  return P;
}
