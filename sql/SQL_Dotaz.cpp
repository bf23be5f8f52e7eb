// Statements on an open session and the result they leave in memory.

#include <chrono>
#include <cmath>

#include "sql/SQLUnit.h"
#include "sql/SQL_Okno.h"
#include "util/Text.h"

namespace {

constexpr int32_t kMax_Sloupcu = 255;

// Entries beyond the filled ones are empty already, so only those are emptied again.
void Vyprazdnit_Popisy(TSQL& SQL) {
  SQL.Pocet_Sloupcu = 0;
  SQL.Pocet_Radku = 0;
  for (int j = 0; j < SQL.Popsano && j < kMax_Sloupcu; ++j) SQL.Polozky[j] = TSQLPolozka{};
  SQL.Popsano = 0;
  for (int j = 0; j < SQL.Pocet_BLOB; ++j) SQL.Sloupce_BLOB[j] = 0;
  for (int j = 0; j < SQL.Pocet_PRI; ++j) SQL.Sloupce_PRI[j] = 0;
  for (int j = 0; j < SQL.Pocet_UNIQUE; ++j) SQL.Sloupce_UNIQUE[j] = 0;
  for (int j = 0; j < SQL.Pocet_NOTNULL; ++j) SQL.Sloupce_NOTNULL[j] = 0;
  SQL.Pocet_BLOB = SQL.Pocet_PRI = SQL.Pocet_UNIQUE = SQL.Pocet_NOTNULL = 0;
}

// One run of the statement, written to the log of all statements. The library's own
// result, or -1 when there is no connection to run it on.
int32_t Poslat_Dotaz(TSQL& SQL, const std::string& Dotaz) {
  // The clock is read for the log only when the log is on: it costs as much as a
  // small statement's own work.
  const bool Logovat = !SQL.Log_Dotazy.Soubor.empty();
  if (Logovat) SQL_Log_Zacatek(SQL.Log_Dotazy, Dotaz, Ted());
  const int32_t Vysledek =
      SQL.Spojeni == nullptr ? -1 : MySQL.mysql_query(SQL.Spojeni, Dotaz.c_str());
  if (Logovat) SQL_Log_Konec(SQL.Log_Dotazy, Vysledek, SQL_Text_Chyby(SQL), Ted());
  return Vysledek;
}

void Popsat_Sloupec(TSQL& SQL, int32_t j, const MYSQL_FIELD& Popis) {
  TSQLPolozka& P = SQL.Polozky[j];
  SQL.Popsano = j + 1;
  if (Popis.name != nullptr) P.Jmeno = Popis.name;
  if (Popis.table != nullptr) P.Tabulka = Popis.table;
  if (Popis.def != nullptr) P.Vychozi = Popis.def;
  P.Typ = SQL_Popis_Typu(Popis.type, Popis.length, Popis.decimals);
  P.Delka = static_cast<uint32_t>(Popis.length);
  P.Max_Delka = static_cast<uint32_t>(Popis.max_length);
  P.Klic = SQL_Klic(Popis.flags);
  P.Desetinna_Mista = Popis.decimals;
  if (P.Typ.find("BLOB") != std::string::npos) SQL.Sloupce_BLOB[SQL.Pocet_BLOB++] = j;
  if (P.Klic == "PRI") SQL.Sloupce_PRI[SQL.Pocet_PRI++] = j;
  if (P.Klic == "UNIQUE") SQL.Sloupce_UNIQUE[SQL.Pocet_UNIQUE++] = j;
  if (P.Klic == "NOTNULL") SQL.Sloupce_NOTNULL[SQL.Pocet_NOTNULL++] = j;
}

// When a statement started. The local date and time are read only for the logs that write
// them (slow and twice-failed statements); otherwise the steady clock measures the duration.
struct TZacatek {
  TDatumCas Cas = 0;
  std::chrono::steady_clock::time_point Ustalene;
};

TZacatek Zacatek(const TSQL& SQL) {
  TZacatek Z;
  if (!SQL.Log_Pomale.Soubor.empty() || !SQL.Log_Chybne.Soubor.empty()) Z.Cas = Ted();
  Z.Ustalene = std::chrono::steady_clock::now();
  return Z;
}

// The duration of the statement, and the slow-statement entries when it took too long:
// begin entry at the start, OK entry now.
void Zapsat_Pomaly(TSQL& SQL, const std::string& Dotaz, const TZacatek& Start) {
  if (SQL.Log_Pomale.Soubor.empty()) {
    SQL.Doba_Dotazu =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - Start.Ustalene).count();
    return;
  }
  SQL.Doba_Dotazu = Sekundy(Ted() - Start.Cas);
  if (SQL.Doba_Dotazu > SQL.Log_Pomale.Limit_Sekund) {
    SQL_Log_Zacatek(SQL.Log_Pomale, Dotaz, Start.Cas);
    SQL_Log_Konec(SQL.Log_Pomale, 0, std::string(), Ted());
  }
}

}  // namespace

int32_t SQL_Dotaz(TSQL& SQL, const std::string& Dotaz) {
  const TZacatek Start = Zacatek(SQL);
  const TKurzor Kurzor = SQL_Kurzor_Nastavit(SQL);
  SQL_Stav_Zobrazit(SQL, CZ("Zpracovává se SQL dotaz..."));
  auto Konec = [&](int32_t Vysledek) {
    SQL_Kurzor_Obnovit(SQL, Kurzor);
    SQL_Stav_Skryt(SQL);
    return Vysledek;
  };

  Vyprazdnit_Popisy(SQL);
  // The lists exist only while the session is open.
  if (!SQL.Radky || !SQL.Delky) return Konec(1);
  SQL.Radky->clear();
  SQL.Delky->clear();
  SQL_Uvolnit_Vysledek(SQL);

  // Disconnected between statements: connected here, one attempt (the second attempt
  // below would only knock again on a server that has just turned it away).
  if (SQL.Spojeni == nullptr) {
    const int Spojeni = SQL_Obnovit_Spojeni(SQL);
    if (Spojeni != 0) return Konec(Spojeni == 3 || !SQL.Radky ? 1 : 2);
  }
  if (Poslat_Dotaz(SQL, Dotaz) != 0 && SQL_Opakovat(SQL, Dotaz) != 0)
    return Konec(SQL.Radky ? 2 : 1);  // the lists are gone when the session was closed meanwhile

  SQL.Vysledek = MySQL.mysql_store_result(SQL.Spojeni);
  if (SQL.Vysledek != nullptr) {
    SQL.Pocet_Radku = static_cast<int32_t>(static_cast<uint32_t>(MySQL.mysql_num_rows(SQL.Vysledek)));
    SQL.Pocet_Sloupcu = static_cast<int32_t>(MySQL.mysql_num_fields(SQL.Vysledek));
  } else if (SQL_Cislo_Chyby(SQL) != 0) {
    // No result because reading it failed (not a statement without rows).
    return Konec(3);
  }
  if (SQL.Pocet_Sloupcu > kMax_Sloupcu) SQL.Pocet_Sloupcu = kMax_Sloupcu;

  if (SQL.Vysledek != nullptr) {
    SQL.Popisy_Sloupcu = MySQL.mysql_fetch_fields(SQL.Vysledek);
    if (SQL.Popisy_Sloupcu == nullptr && SQL.Pocet_Sloupcu > 0) return Konec(4);
    for (int32_t j = 0; j < SQL.Pocet_Sloupcu; ++j) Popsat_Sloupec(SQL, j, SQL.Popisy_Sloupcu[j]);
  }

  try {
    SQL.Radky->reserve(static_cast<size_t>(SQL.Pocet_Radku));
    SQL.Delky->reserve(static_cast<size_t>(SQL.Pocet_Radku));
    for (int32_t i = 0; i < SQL.Pocet_Radku; ++i) {
      MYSQL_ROW Radek = MySQL.mysql_fetch_row(SQL.Vysledek);
      const unsigned long* Delky = Radek == nullptr ? nullptr : MySQL.mysql_fetch_lengths(SQL.Vysledek);
      if (Delky == nullptr) return Konec(5);
      SQL.Radky->push_back(Radek);
      auto& Kopie = SQL.Delky->emplace_back();
      for (int32_t j = 0; j < SQL.Pocet_Sloupcu; ++j) Kopie[j] = static_cast<uint32_t>(Delky[j]);
    }
  } catch (const std::bad_alloc&) {
    return Konec(5);
  }

  Zapsat_Pomaly(SQL, Dotaz, Start);
  return Konec(0);
}

int32_t SQL_Opakovat(TSQL& SQL, const std::string& Dotaz) {
  const TZacatek Start = Zacatek(SQL);
  // The connection was lost: connect again with what the session had open. A session
  // closed meanwhile stays closed, and nothing more is sent.
  if (SQL_Cislo_Chyby(SQL) >= CR_MIN_ERROR && SQL_Obnovit_Spojeni(SQL) == 3) return -1;
  const int32_t Vysledek = Poslat_Dotaz(SQL, Dotaz);
  if (Vysledek != 0) {
    SQL_Log_Zacatek(SQL.Log_Chybne, Dotaz, Start.Cas);
    SQL_Log_Konec(SQL.Log_Chybne, Vysledek, SQL_Text_Chyby(SQL), Ted());
    return Vysledek;
  }
  Zapsat_Pomaly(SQL, Dotaz, Start);
  return 0;
}

uint32_t SQL_Delka_Hodnoty(const TSQL& SQL, int32_t Radek, int32_t Sloupec) {
  if (Radek < 0 || Radek >= SQL.Pocet_Radku || Sloupec < 0 || Sloupec >= SQL.Pocet_Sloupcu ||
      !SQL.Delky || static_cast<size_t>(Radek) >= SQL.Delky->size())
    return 0;
  return (*SQL.Delky)[Radek][Sloupec];
}

const std::string& SQL_Hodnota(const TSQL& SQL, int32_t Radek, int32_t Sloupec, std::string& Text) {
  Text.clear();
  if (Radek < 0 || Radek >= SQL.Pocet_Radku || Sloupec < 0 || Sloupec >= SQL.Pocet_Sloupcu ||
      !SQL.Radky || static_cast<size_t>(Radek) >= SQL.Radky->size())
    return Text;
  const char* Hodnota = (*SQL.Radky)[Radek][Sloupec];
  if (Hodnota != nullptr) Text.assign(Hodnota, SQL_Delka_Hodnoty(SQL, Radek, Sloupec));
  return Text;
}

bool SQL_Je_BLOB(const TSQL& SQL, int32_t Sloupec) {
  if (Sloupec < 0 || Sloupec >= static_cast<int32_t>(SQL.Polozky.size())) return false;
  return SQL.Polozky[Sloupec].Typ.find("BLOB") != std::string::npos;
}

std::string SQL_Klic(uint32_t Priznaky) {
  if (Priznaky >= 65536) return {};
  // Bit 2 unique key, bit 1 primary key, bit 0 not null.
  switch (Priznaky & 7) {
    case 3:  // primary key, not null
    case 5:  // unique key, not null
      return "PRI";
    case 4: return "UNIQUE";
    case 1: return "NOTNULL";
    default: return {};
  }
}

std::string SQL_Popis_Typu(int Typ, uint64_t Delka, uint32_t Desetinna_Mista) {
  const int64_t d = static_cast<int64_t>(Delka);
  switch (Typ) {
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
      // The width counts the sign and, with decimals, the point.
      if (Desetinna_Mista > 0)
        return "DECIMAL (" + std::to_string(d - 2) + "," + std::to_string(Desetinna_Mista) + ")";
      return "DECIMAL (" + std::to_string(d - 1) + ",0)";
    case MYSQL_TYPE_TINY: return "BOOL";
    case MYSQL_TYPE_SHORT: return "SMALLINT";
    case MYSQL_TYPE_LONG: return "INTEGER";
    case MYSQL_TYPE_FLOAT: return "FLOAT";
    case MYSQL_TYPE_DOUBLE: return "DOUBLE";
    case MYSQL_TYPE_NULL: return "NULL";
    case MYSQL_TYPE_TIMESTAMP: return "TIMESTAMP";
    case MYSQL_TYPE_LONGLONG: return "LONGLONG";
    case MYSQL_TYPE_INT24: return "INT24";
    case MYSQL_TYPE_DATE: return "DATE";
    case MYSQL_TYPE_TIME: return "TIME";
    case MYSQL_TYPE_DATETIME: return "DATETIME";
    case MYSQL_TYPE_YEAR: return "YEAR";
    case MYSQL_TYPE_NEWDATE: return "NEWDATE";
    case MYSQL_TYPE_ENUM: return "ENUM";
    case MYSQL_TYPE_SET: return "SET";
    case MYSQL_TYPE_TINY_BLOB: return "TINY_BLOB";
    case MYSQL_TYPE_MEDIUM_BLOB: return "MEDIUM_BLOB";
    case MYSQL_TYPE_LONG_BLOB: return "LONG_BLOB";
    case MYSQL_TYPE_BLOB: return "BLOB";
    case MYSQL_TYPE_VAR_STRING: return "VARCHAR (" + std::to_string(d) + ")";
    case MYSQL_TYPE_STRING: return "STRING";
    default: return CZ("NEZNÁMÝ TYP");
  }
}

double Sekundy(TDatumCas Rozdil) {
  if (!std::isfinite(Rozdil)) return 0;
  // The time of day of the value, rounded to the millisecond; whole days are dropped.
  constexpr double kMs_Za_Den = 86400000.0;
  const double Cast_Dne = std::fabs(Rozdil - std::trunc(Rozdil));
  const long long Ms = std::llround(Cast_Dne * kMs_Za_Den);
  if (Ms >= static_cast<long long>(kMs_Za_Den)) return 0;
  return static_cast<double>(Ms) / 1000.0;
}
