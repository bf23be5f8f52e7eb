#include "config/Ini_Soubor.h"

#include <string_view>
#include <unordered_set>

#include "platform/Soubor_Obsah.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

// A configuration file larger than this is not read (its values are the defaults)
// and never rewritten, so nothing of it is lost.
constexpr size_t kMax_Velikost = 64u * 1024 * 1024;

enum class TStav { Precten, Chybi, Chyba };

TStav Nacist(const std::string& Cesta, std::string& Obsah) {
  Obsah.clear();
  // Asked first so that an oversized file is not read only to be refused.
  if (Velikost_Souboru(Cesta) > static_cast<int64_t>(kMax_Velikost)) return TStav::Chyba;
  int64_t velikost = 0;
  const int r = Precist_Upravovany_Soubor(Cesta, kMax_Velikost, Obsah, velikost);
  if (r == 1) return TStav::Chybi;
  if (r != 0 || velikost > static_cast<int64_t>(kMax_Velikost)) {
    Obsah.clear();
    return TStav::Chyba;
  }
  return TStav::Precten;
}

bool Je_Mezera(char c) { return c == ' ' || c == '\t'; }

std::string_view Orezat(std::string_view t) {
  while (!t.empty() && Je_Mezera(t.front())) t.remove_prefix(1);
  while (!t.empty() && Je_Mezera(t.back())) t.remove_suffix(1);
  return t;
}

// Names compare without regard to letter case, Czech letters included.
bool Stejne_Jmeno(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Velke_Pismeno(a[i]) != Velke_Pismeno(b[i])) return false;
  return true;
}

enum class TDruh { Prazdny, Komentar, Sekce, Klic, Jiny };

// One line of the file: positions into the content and what the line holds.
struct TRadek {
  size_t Zacatek = 0;     // first byte of the line
  size_t Konec = 0;       // end of its text, without CR LF / LF
  size_t Dalsi = 0;       // first byte of the next line
  bool Ma_Konec = false;  // the line has a line end
  TDruh Druh = TDruh::Jiny;
  std::string_view Jmeno;    // section or key name, trimmed
  std::string_view Hodnota;  // key value, trimmed
  size_t Rovnitko = 0;       // position of '=' for a key
};

// Walks the content line by line. LF and CR LF both end a line.
class TCtenar {
 public:
  explicit TCtenar(const std::string& Obsah) : o_(Obsah) {}

  bool Dalsi(TRadek& r) {
    if (pos_ >= o_.size()) return false;
    r = TRadek{};
    r.Zacatek = pos_;
    const size_t lf = o_.find('\n', pos_);
    r.Ma_Konec = lf != std::string::npos;
    r.Konec = r.Ma_Konec ? lf : o_.size();
    r.Dalsi = r.Ma_Konec ? lf + 1 : o_.size();
    if (r.Konec > r.Zacatek && o_[r.Konec - 1] == '\r') --r.Konec;
    pos_ = r.Dalsi;

    const std::string_view text =
        Orezat(std::string_view(o_).substr(r.Zacatek, r.Konec - r.Zacatek));
    if (text.empty()) {
      r.Druh = TDruh::Prazdny;
    } else if (text.front() == ';') {
      r.Druh = TDruh::Komentar;
    } else if (text.front() == '[' && text.rfind(']') != std::string_view::npos) {
      // The name runs to the last ']' of the line, so a name may contain ']'.
      r.Druh = TDruh::Sekce;
      r.Jmeno = Orezat(text.substr(1, text.rfind(']') - 1));
    } else {
      const size_t rov = text.find('=');
      const std::string_view klic =
          rov == std::string_view::npos ? std::string_view() : Orezat(text.substr(0, rov));
      if (klic.empty()) {
        r.Druh = TDruh::Jiny;  // no '=' or no name: not a key
      } else {
        r.Druh = TDruh::Klic;
        r.Jmeno = klic;
        r.Hodnota = Orezat(text.substr(rov + 1));
        r.Rovnitko = static_cast<size_t>(text.data() - o_.data()) + rov;
      }
    }
    return true;
  }

 private:
  const std::string& o_;
  size_t pos_ = 0;
};

// Where a key of a section stands. Only the first section of a name counts and in it
// only the first key of a name: later duplicates are never read or written.
struct TNalez {
  bool Sekce = false;
  bool Klic = false;
  TRadek Radek_Klice;
  TRadek Posledni;  // the section's last line that is not blank (its header at least)
};

TNalez Najit(const std::string& Obsah, std::string_view Sekce, std::string_view Klic) {
  TNalez n;
  TCtenar c(Obsah);
  TRadek r;
  bool uvnitr = false;
  while (c.Dalsi(r)) {
    if (r.Druh == TDruh::Sekce) {
      if (uvnitr) break;  // the first section of the name has ended
      if (Stejne_Jmeno(r.Jmeno, Sekce)) {
        uvnitr = true;
        n.Sekce = true;
        n.Posledni = r;
      }
      continue;
    }
    if (!uvnitr) continue;
    if (r.Druh != TDruh::Prazdny) n.Posledni = r;
    if (r.Druh == TDruh::Klic && !n.Klic && Stejne_Jmeno(r.Jmeno, Klic)) {
      n.Klic = true;
      n.Radek_Klice = r;
    }
  }
  return n;
}

// Windows drops one pair of quotes, double or single, around a value it reads.
std::string_view Bez_Uvozovek(std::string_view h) {
  if (h.size() >= 2 && (h.front() == '"' || h.front() == '\'') && h.back() == h.front())
    return h.substr(1, h.size() - 2);
  return h;
}

// A name or value that holds a line end (or a NUL) cannot be written as one line
// and would read back as other sections or keys.
bool Jeden_Radek(std::string_view t) {
  return t.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The names of the file's sections (Sekce null) or of the keys of the first section
// named Sekce, in file order, each name once (its first spelling).
std::vector<std::string> Jmena(const std::string& Cesta, const std::string* Sekce) {
  std::vector<std::string> vysledek;
  try {
    std::string obsah;
    if (Nacist(Cesta, obsah) != TStav::Precten) return vysledek;
    TCtenar c(obsah);
    TRadek r;
    bool uvnitr = false;
    std::unordered_set<std::string> videno;  // upper-cased names, for duplicates
    while (c.Dalsi(r)) {
      if (r.Druh == TDruh::Sekce && Sekce != nullptr) {
        if (uvnitr) break;
        uvnitr = Stejne_Jmeno(r.Jmeno, Orezat(*Sekce));
        continue;
      }
      const TDruh hledany = Sekce == nullptr ? TDruh::Sekce : TDruh::Klic;
      if ((Sekce == nullptr || uvnitr) && r.Druh == hledany &&
          videno.insert(Velka_Pismena(r.Jmeno)).second)
        vysledek.emplace_back(r.Jmeno);
    }
  } catch (...) {
    vysledek.clear();
  }
  return vysledek;
}

}  // namespace

TIniSoubor::TIniSoubor(std::string Cesta) : Cesta_(std::move(Cesta)) {}

std::string TIniSoubor::Cist_Text(const std::string& Sekce, const std::string& Klic,
                                  const std::string& Vychozi) const {
  try {
    std::string obsah;
    if (Nacist(Cesta_, obsah) != TStav::Precten) return Vychozi;
    const TNalez n = Najit(obsah, Orezat(Sekce), Orezat(Klic));
    if (!n.Klic) return Vychozi;
    return std::string(Bez_Uvozovek(n.Radek_Klice.Hodnota));
  } catch (...) {
    return Vychozi;
  }
}

int32_t TIniSoubor::Cist_Cislo(const std::string& Sekce, const std::string& Klic,
                               int32_t Vychozi) const {
  // The whole value must be a decimal integer: "12abc" is no number and reads as the
  // default, and so does a number beyond 32 bits.
  const std::string text = Cist_Text(Sekce, Klic, std::string());
  int32_t v = 0;
  return Text_Na_Cislo(Orezat(text), v) ? v : Vychozi;
}

bool TIniSoubor::Zapsat_Text(const std::string& Sekce, const std::string& Klic,
                             const std::string& Hodnota) {
  try {
    const std::string_view sekce = Orezat(Sekce);
    const std::string_view klic = Orezat(Klic);
    if (klic.empty() || klic.front() == ';' || klic.front() == '[' ||
        klic.find('=') != std::string_view::npos || !Jeden_Radek(sekce) || !Jeden_Radek(klic) ||
        !Jeden_Radek(Hodnota))
      return false;

    // Read, change and write under one lock, so that a change made by another process
    // at the same moment is never lost.
    return Upravit_Obsah_Souboru(
        Cesta_, kMax_Velikost, [&](const std::string& obsah, std::string& nove) {
          const TNalez n = Najit(obsah, sekce, klic);
          if (n.Klic) {
            const TRadek& r = n.Radek_Klice;
            if (r.Hodnota == Hodnota) return TUprava::Beze_Zmeny;  // leave the file alone
            nove.reserve(obsah.size() + Hodnota.size() + 2);
            nove.append(obsah, 0, r.Rovnitko + 1);
            nove += Hodnota;
            nove += "\r\n";
            nove.append(obsah, r.Dalsi, std::string::npos);
          } else if (n.Sekce) {
            const TRadek& r = n.Posledni;
            nove.reserve(obsah.size() + klic.size() + Hodnota.size() + 5);
            nove.append(obsah, 0, r.Dalsi);
            if (!r.Ma_Konec) nove += "\r\n";
            nove.append(klic);
            nove += "=" + Hodnota + "\r\n";
            nove.append(obsah, r.Dalsi, std::string::npos);
          } else {
            nove = obsah;
            if (!nove.empty() && nove.back() != '\n') nove += "\r\n";
            nove += "[";
            nove.append(sekce);
            nove += "]\r\n";
            nove.append(klic);
            nove += "=" + Hodnota + "\r\n";
          }
          return TUprava::Zapsat;
        });
  } catch (...) {
    return false;
  }
}

bool TIniSoubor::Zapsat_Cislo(const std::string& Sekce, const std::string& Klic, int32_t Hodnota) {
  return Zapsat_Text(Sekce, Klic, std::to_string(Hodnota));
}

std::vector<std::string> TIniSoubor::Sekce() const { return Jmena(Cesta_, nullptr); }

std::vector<std::string> TIniSoubor::Klice(const std::string& Sekce) const {
  return Jmena(Cesta_, &Sekce);
}

bool TIniSoubor::Existuje_Sekce(const std::string& Sekce) const {
  try {
    std::string obsah;
    if (Nacist(Cesta_, obsah) != TStav::Precten) return false;
    return Najit(obsah, Orezat(Sekce), std::string_view()).Sekce;
  } catch (...) {
    return false;
  }
}
