/*
 * Turns a watchdog's state into Prometheus text-format gauges and reads the same text back.
 * Stav_Na_Text escapes the texts into labels and writes the numbers as sample values; Stav_Z_Textu
 * takes the text line by line, lets Rozebrat_Radek undo the escaping and copies the values of the
 * metrics it knows. Metric and label names appear as literals in both directions, so a rename has
 * to be made in both.
 */
#include "util/Stav_Hlidace.h"

#include <map>

#include "platform/Platforma.h"
#include "util/Text.h"

namespace {

// A label's value as the text format writes it: UTF-8, with \, " and line ends escaped.
std::string Hodnota_Stitku(const std::string& Cp1250) {
  std::string Vysledek;
  // Escaping byte by byte works after the conversion because UTF-8 bytes of non-ASCII characters
  // are all above 127 and can't match a backslash or a quote.
  for (const char c : Cp1250_Na_Utf8(Cp1250)) {
    if (c == '\\' || c == '"') {
      Vysledek += '\\';
      Vysledek += c;
    } else if (c == '\n') {
      Vysledek += "\\n";
    } else if (c == '\r') {
      // Not reversible: a carriage return comes back as a blank, so "a\r\nb" is read as "a \nb".
      Vysledek += ' ';
    } else {
      Vysledek += c;
    }
  }
  return Vysledek;
}

// The labels of one line ("name{a="x",b="y"} value"), unescaped back to cp1250, and its
// value text. False for a line of another form.
bool Rozebrat_Radek(const std::string& Radek, std::string& Jmeno,
                    std::map<std::string, std::string>& Stitky, std::string& Hodnota) {
  const size_t Zavorka = Radek.find('{');
  if (Zavorka == std::string::npos) return false;
  Jmeno = Radek.substr(0, Zavorka);
  size_t i = Zavorka + 1;
  while (i < Radek.size() && Radek[i] != '}') {
    const size_t Rovno = Radek.find("=\"", i);
    if (Rovno == std::string::npos) return false;
    const std::string Klic = Radek.substr(i, Rovno - i);
    std::string Text;
    size_t j = Rovno + 2;
    for (; j < Radek.size() && Radek[j] != '"'; ++j) {
      // The escaped character is taken together with its backslash, so an escaped quote doesn't
      // end the value.
      if (Radek[j] == '\\' && j + 1 < Radek.size()) {
        ++j;
        Text += Radek[j] == 'n' ? '\n' : Radek[j];
      } else {
        Text += Radek[j];
      }
    }
    if (j >= Radek.size()) return false;
    Stitky[Klic] = Utf8_Na_Cp1250(Text);
    i = j + 1;
    if (i < Radek.size() && Radek[i] == ',') ++i;
  }
  if (i >= Radek.size()) return false;
  Hodnota = Radek.substr(i + 1);
  while (!Hodnota.empty() && (Hodnota.front() == ' ')) Hodnota.erase(0, 1);
  return true;
}

// Text that doesn't start with a number, or is out of range, gives 0; anything after the digits is
// ignored.
int64_t Cislo(const std::string& Text) {
  try {
    return std::stoll(Text);
  } catch (...) {
    return 0;
  }
}

}  // namespace

std::string Soubor_Stavu(const std::string& Slozka, const std::string& Zaloha) {
  return Slozka + platforma::Oddelovac_Cesty + Zaloha + "_stav.prom";
}

std::string Stav_Na_Text(const TStav_Hlidace& S) {
  const std::string Spolecne =
      "zaloha=\"" + Hodnota_Stitku(S.Zaloha) + "\",pocitac=\"" + Hodnota_Stitku(S.Pocitac) + "\"";
  // Navic is appended straight after the common labels, so it must be empty or begin with a comma.
  auto Radek = [&](const char* Jmeno, const char* Popis, const std::string& Navic, int64_t Hodnota) {
    return std::string("# HELP ") + Jmeno + " " + Popis + "\n# TYPE " + Jmeno + " gauge\n" + Jmeno + "{" +
           Spolecne + Navic + "} " + std::to_string(Hodnota) + "\n";
  };
  return Radek("trivasto_hlidac_info", "The watchdog of a backup job and what it is doing.",
               ",stav=\"" + Hodnota_Stitku(S.Stav) + "\",posledni_aktivita=\"" +
                   Hodnota_Stitku(S.Posledni_Aktivita) + "\",procesy=\"" + Hodnota_Stitku(S.Procesy) +
                   "\",kontrola=\"" + Hodnota_Stitku(S.Kontrola) + "\"",
               1) +
         Radek("trivasto_hlidac_pid", "The watchdog's process id.", "", S.Pid) +
         Radek("trivasto_hlidac_necinnost_sekundy",
               "Seconds since the run's last activity, by the database server (-1 unknown).", "",
               S.Necinnost_s) +
         Radek("trivasto_hlidac_limit_sekundy", "The inactivity limit in seconds.", "", S.Limit_s) +
         Radek("trivasto_hlidac_sledovano_sekundy",
               "Seconds the watchdog has watched the run's record unchanged.", "", S.Sledovano_s) +
         Radek("trivasto_hlidac_pokusy", "Starts of the present hang.", "", S.Pokusy) +
         Radek("trivasto_hlidac_posledni_kontrola_sekundy",
               "The last check, seconds since 1970.", "", S.Kontrola_s);
}

// Fields whose metric line is absent keep what the caller had in S, and S may be changed even when
// the result is false.
bool Stav_Z_Textu(const std::string& Text, TStav_Hlidace& S) {
  bool Info = false;
  size_t Zacatek = 0;
  while (Zacatek < Text.size()) {
    size_t Konec = Text.find('\n', Zacatek);
    // The last line may lack its line end; Zacatek then passes the size and the loop stops.
    if (Konec == std::string::npos) Konec = Text.size();
    const std::string Radek = Text.substr(Zacatek, Konec - Zacatek);
    Zacatek = Konec + 1;
    if (Radek.empty() || Radek[0] == '#') continue;
    std::string Jmeno, Hodnota;
    std::map<std::string, std::string> Stitky;
    if (!Rozebrat_Radek(Radek, Jmeno, Stitky, Hodnota)) continue;
    if (Jmeno == "trivasto_hlidac_info") {
      Info = true;
      // A label missing from the line yields an empty text here, replacing the earlier value.
      S.Zaloha = Stitky["zaloha"];
      S.Pocitac = Stitky["pocitac"];
      S.Stav = Stitky["stav"];
      S.Posledni_Aktivita = Stitky["posledni_aktivita"];
      S.Procesy = Stitky["procesy"];
      S.Kontrola = Stitky["kontrola"];
    } else if (Jmeno == "trivasto_hlidac_pid") {
      S.Pid = Cislo(Hodnota);
    } else if (Jmeno == "trivasto_hlidac_necinnost_sekundy") {
      S.Necinnost_s = Cislo(Hodnota);
    } else if (Jmeno == "trivasto_hlidac_limit_sekundy") {
      S.Limit_s = Cislo(Hodnota);
    } else if (Jmeno == "trivasto_hlidac_sledovano_sekundy") {
      S.Sledovano_s = Cislo(Hodnota);
    } else if (Jmeno == "trivasto_hlidac_pokusy") {
      S.Pokusy = static_cast<int>(Cislo(Hodnota));
    } else if (Jmeno == "trivasto_hlidac_posledni_kontrola_sekundy") {
      S.Kontrola_s = Cislo(Hodnota);
    }
  }
  // An unreadable pid was read as 0, so it fails here too.
  return Info && S.Pid > 0;
}
