// The query logs of a session: every statement, twice-failed ones and slow ones. An
// entry is written as one piece; the file is opened and closed for every entry.

#include <charconv>

#include "platform/Log_Soubor.h"
#include "platform/Soubor_Obsah.h"
#include "sql/SQLUnit.h"
#include "util/Kopie_souboru.h"
#include "util/Podadresar.h"
#include "util/Text.h"

namespace {

// Past this many numbered files an oversized log is left where it is.
constexpr int kMax_Cislo = 99999999;

// Date and time as the regional settings write them: short date, blank, long time.
std::string Text_Casu(TDatumCas Cas) {
  int r = 0, m = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
  Dekodovat_DatumCas(Cas, r, m, d, h, mi, s, ms);
  auto Dve = [](int n) { return (n < 10 ? "0" : "") + std::to_string(n); };
  return std::to_string(d) + "." + std::to_string(m) + "." + std::to_string(r) + " " +
         std::to_string(h) + ":" + Dve(mi) + ":" + Dve(s);
}

// Three decimals and a decimal comma, whatever the process's locale.
std::string Text_Sekund(double Sekundy) {
  char Buffer[64];
  const auto [Konec, Chyba] = std::to_chars(Buffer, Buffer + sizeof Buffer, Sekundy,
                                            std::chars_format::fixed, 3);
  if (Chyba != std::errc()) return "0,000";
  std::string Text(Buffer, Konec);
  for (char& c : Text)
    if (c == '.') c = ',';
  return Text;
}

// Appends one entry. 1 log off; 2 the file could not be opened; 3 not written.
int Zapsat_Zaznam(TSQL_Login& Log, const std::string& Zaznam) {
  if (Log.Soubor.empty()) return 1;
  const std::string Adresar = Adresar_Souboru(Log.Soubor);
  if (!Adresar.empty()) {
    Vytvorit_Podadresar(Adresar);
    if (!Adresar_Existuje(Adresar)) return 2;
  }
  Log.Textovy_Soubor = Log_Otevrit_Pro_Zapis(Log.Soubor);
  if (Log.Textovy_Soubor < 0) return 2;
  const bool Zapsano = Zapsat_Cely_Obsah(Log.Textovy_Soubor, Zaznam);
  Log_Zavrit_Soubor(Log.Textovy_Soubor);
  Log.Textovy_Soubor = -1;
  return Zapsano ? 0 : 3;
}

}  // namespace

bool SQL_Log_Pripravit(TSQL_Login& Log, const std::string& Soubor, const std::string& Popis,
                       int32_t Max_Velikost) {
  Log.Soubor = Soubor;
  Log.Max_Velikost = Max_Velikost;
  Log.Popis = Popis;
  Log.Limit_Sekund = 3;
  if (Log.Max_Velikost <= 0 || Velikost_Souboru(Log.Soubor) <= Log.Max_Velikost) return false;
  // X.log goes to X.000, or the first of X.001, X.002, ... that is free.
  const std::string Zaklad = Zmenit_Priponu(Log.Soubor, "");
  for (int n = 0; n <= kMax_Cislo; ++n) {
    std::string Cislo = std::to_string(n);
    if (Cislo.size() < 3) Cislo.insert(0, 3 - Cislo.size(), '0');
    const int Vysledek = Log_Prejmenovat_Bez_Prepsani(Log.Soubor, Zaklad + Cislo);
    if (Vysledek != 1) return Vysledek != 0;
  }
  return true;
}

void SQL_Log_Zrusit(TSQL_Login& Log) {
  Log.Soubor.clear();
  Log.Max_Velikost = 0;
}

int SQL_Log_Zacatek(TSQL_Login& Log, const std::string& Dotaz, TDatumCas Cas) {
  if (Log.Soubor.empty()) return 1;
  Log.Zacatek = Cas;
  std::string Zaznam = " * <" + Text_Casu(Cas) + "> <IP: " + IP_Adresa_Pocitace() + ">";
  if (!Log.Popis.empty()) Zaznam += " <" + Log.Popis + ">";
  Zaznam += "\r\n" + Dotaz + "\r\n";
  return Zapsat_Zaznam(Log, Zaznam);
}

int SQL_Log_Konec(TSQL_Login& Log, int32_t Cislo_Chyby, const std::string& Text_Chyby,
                  TDatumCas Cas) {
  if (Log.Soubor.empty()) return 1;
  Log.Konec = Cas;
  std::string Zaznam = " * <" + Text_Casu(Cas) + ">";
  if (Cislo_Chyby == 0)
    Zaznam += CZ(" OK <čas: ") + Text_Sekund(Sekundy(Cas - Log.Zacatek)) + " s>";
  else
    Zaznam += " ERROR: " + Text_Chyby;
  // The entry's own line end and the line end after it leave an empty line.
  Zaznam += "\r\n\r\n";
  return Zapsat_Zaznam(Log, Zaznam);
}
