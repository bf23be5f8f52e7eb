#include "app/Dotazy.h"

#include <cctype>

#include "util/Datum.h"

std::string SQL_Retezec(const std::string& Hodnota) {
  std::string Vysledek = "\"";
  for (char c : Hodnota) {
    if (c == '\\' || c == '"') {
      Vysledek += '\\';
      Vysledek += c;
    } else if (c == '\0') {
      Vysledek += "\\0";
    } else {
      Vysledek += c;
    }
  }
  return Vysledek + "\"";
}

namespace {

const char* const Sloupce_Zalohy =
    "select pc,data_name,data_host,zdroj,cil,spusteno,ukonceno,posledni_sms from trivasto";

}  // namespace

std::string Dotaz_Lokalni_Zalohy(const std::string& Pocitac, const std::string& Nazev_Zalohy) {
  return std::string(Sloupce_Zalohy) + " where UPPER(data_host)=" + SQL_Retezec(Pocitac) +
         " and UPPER(data_name)=" + SQL_Retezec(Nazev_Zalohy);
}

std::string Dotaz_Vzdalene_Zalohy(const std::string& Pocitac, const std::string& Nazev_Zalohy) {
  const std::string Predpona = "\\\\" + Pocitac + "\\";
  return std::string(Sloupce_Zalohy) + " where UPPER(data_host)<>" + SQL_Retezec(Pocitac) +
         " and UPPER(data_name)=" + SQL_Retezec(Nazev_Zalohy) + " and UPPER(SUBSTR(zdroj,1," +
         std::to_string(Predpona.size()) + "))=" + SQL_Retezec(Predpona);
}

std::string Dotaz_Aktivity(const std::string& pc, const std::string& data_name) {
  return "select spusteno,ukonceno,id_procesu_trivasto,id_procesu_robocopy,posledni_aktivita,"
         "concat(curdate(),\" \",curtime()),"
         "timediff(concat(curdate(),\" \",curtime()),posledni_aktivita) from trivasto_log "
         "where pc=" + SQL_Retezec(pc) + " and data_name=" + SQL_Retezec(data_name) +
         " order by id desc limit 1";
}

int64_t Sekundy_Necinnosti(const std::string& Text) {
  if (Text.empty()) return 86400;
  // Within a day the time-of-day reading applies as it always did.
  const TDatumCas Cas = Cas_Z_Textu(Text);
  if (Cas != 0) return Cas_Na_Sekundy(Cas);

  // [-]H...H:MM:SS[.ffffff]: hours may exceed 23; fractions of a second are dropped.
  size_t i = 0;
  if (i < Text.size() && Text[i] == '-') return 0;
  int64_t Casti[3] = {0, 0, 0};
  for (int Cast = 0; Cast < 3; ++Cast) {
    const size_t Zacatek = i;
    while (i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i])) &&
           i - Zacatek < 9)
      Casti[Cast] = Casti[Cast] * 10 + (Text[i++] - '0');
    if (i == Zacatek) return 0;
    if (Cast > 0 && (i - Zacatek != 2 || Casti[Cast] > 59)) return 0;
    if (Cast < 2) {
      if (i >= Text.size() || Text[i] != ':') return 0;
      ++i;
    }
  }
  if (i < Text.size() && Text[i] == '.') {
    ++i;
    while (i < Text.size() && std::isdigit(static_cast<unsigned char>(Text[i]))) ++i;
  }
  if (i != Text.size()) return 0;
  return Casti[0] * 3600 + Casti[1] * 60 + Casti[2];
}

bool Id_Procesu_Z_Textu(const std::string& Text, int32_t& Id) {
  Id = 0;
  auto Mezera = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  size_t i = 0, Konec = Text.size();
  while (i < Konec && Mezera(Text[i])) ++i;
  while (Konec > i && Mezera(Text[Konec - 1])) --Konec;
  if (i == Konec) return true;  // no value: no process
  bool Zaporne = false;
  if (Text[i] == '+' || Text[i] == '-') Zaporne = Text[i++] == '-';
  int64_t Cislo = 0;
  const size_t Zacatek = i;
  for (; i < Konec && std::isdigit(static_cast<unsigned char>(Text[i])); ++i) {
    Cislo = Cislo * 10 + (Text[i] - '0');
    if (Cislo > INT32_MAX + int64_t{1}) return false;
  }
  if (i == Zacatek) return false;
  if (i < Konec && Text[i] == '.')
    for (++i; i < Konec && Text[i] == '0'; ++i) {
    }
  if (i != Konec) return false;
  if (Zaporne) Cislo = -Cislo;
  if (Cislo < INT32_MIN || Cislo > INT32_MAX) return false;
  Id = static_cast<int32_t>(Cislo);
  return true;
}
