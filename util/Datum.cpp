#include "util/Datum.h"

#include <cmath>
#include <cstdint>

#include "platform/Hodiny.h"

namespace {

constexpr int64_t kMs_Za_Den = 86400000;
// Days of 0001-01-01 and 9999-12-31 counted from 1899-12-30: the calendar's range.
constexpr int64_t kPrvni_Den = -693593;
constexpr int64_t kPosledni_Den = 2958465;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr int64_t Dny_Od_1970(int64_t r, int64_t m, int64_t d) {
  r -= m <= 2;
  const int64_t era = (r >= 0 ? r : r - 399) / 400;
  const int64_t yoe = r - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void Datum_Z_Dnu_Od_1970(int64_t z, int& Rok, int& Mesic, int& Den) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  Den = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  Mesic = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  Rok = static_cast<int>(yoe + era * 400 + (Mesic <= 2));
}

// A constant, so dates are right also during the static initialisation of other files.
constexpr int64_t kZaklad = Dny_Od_1970(1899, 12, 30);

bool Je_Prestupny(int r) { return (r % 4 == 0 && r % 100 != 0) || r % 400 == 0; }

int Dnu_V_Mesici(int r, int m) {
  static const int dnu[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && Je_Prestupny(r) ? 29 : dnu[m - 1];
}

struct TRozlozeni {
  int64_t Den = 0;  // calendar day counted from 1899-12-30
  int64_t Ms = 0;   // milliseconds into that day, 0 to 86399999
};

// Splits a value the way the day count is read everywhere: the whole part names the
// day (also for negative values), the absolute fraction is the time of day, rounded
// to the millisecond; a fraction that rounds up to a full day moves to the next day.
bool Rozlozit(TDatumCas v, TRozlozeni& r) {
  if (!std::isfinite(v) || v < static_cast<double>(kPrvni_Den - 1) ||
      v > static_cast<double>(kPosledni_Den + 1))
    return false;
  const double cela = std::trunc(v);
  r.Den = static_cast<int64_t>(cela);
  r.Ms = std::llround(std::fabs(v - cela) * static_cast<double>(kMs_Za_Den));
  if (r.Ms >= kMs_Za_Den) {
    r.Ms -= kMs_Za_Den;
    ++r.Den;
  }
  return r.Den >= kPrvni_Den && r.Den <= kPosledni_Den;
}

std::string Doplnit_Nulami(std::string Text, size_t Delka) {
  if (Text.size() < Delka) Text.insert(0, Delka - Text.size(), '0');
  return Text;
}

std::string Dve_Cislice(int64_t n) { return Doplnit_Nulami(std::to_string(n), 2); }

// The regional short date format here is d.M.yyyy.
std::string Kratke_Datum(int64_t Den) {
  int r = 0, m = 0, d = 0;
  Datum_Z_Dnu_Od_1970(Den + kZaklad, r, m, d);
  return std::to_string(d) + "." + std::to_string(m) + "." + Doplnit_Nulami(std::to_string(r), 4);
}

// The regional long time format here is H:mm:ss, padded to 8 characters.
std::string Dlouhy_Cas(int64_t Ms) {
  const int64_t s = Ms / 1000;
  return Doplnit_Nulami(
      std::to_string(s / 3600) + ":" + Dve_Cislice(s / 60 % 60) + ":" + Dve_Cislice(s % 60), 8);
}

std::function<TDatumCas()>& Hodiny() {
  static std::function<TDatumCas()> h;
  return h;
}

TDatumCas Systemove_Hodiny() {
  TMistni_Cas c;
  if (!Mistni_Cas_Ted(c)) return 0;
  return Kodovat_DatumCas(c.Rok, c.Mesic, c.Den, c.Hodina, c.Minuta, c.Sekunda, c.Milisekunda);
}

// Reads 1 to 9 decimal digits at i; false when there are none or too many.
bool Cislo(const std::string& t, size_t& i, int& Hodnota) {
  const size_t start = i;
  Hodnota = 0;
  while (i < t.size() && t[i] >= '0' && t[i] <= '9') {
    if (i - start == 9) return false;
    Hodnota = Hodnota * 10 + (t[i] - '0');
    ++i;
  }
  return i > start;
}

}  // namespace

TDatumCas Ted() {
  const auto& h = Hodiny();
  return h ? h() : Systemove_Hodiny();
}

void Nastavit_Hodiny(std::function<TDatumCas()> Nove) { Hodiny() = std::move(Nove); }

TDatumCas Kodovat_DatumCas(int Rok, int Mesic, int Den, int Hodina, int Minuta, int Sekunda,
                           int Milisekunda) {
  if (Rok < 1 || Rok > 9999 || Mesic < 1 || Mesic > 12 || Den < 1 ||
      Den > Dnu_V_Mesici(Rok, Mesic) || Hodina < 0 || Hodina > 23 || Minuta < 0 || Minuta > 59 ||
      Sekunda < 0 || Sekunda > 59 || Milisekunda < 0 || Milisekunda > 999)
    return 0;
  const int64_t dny = Dny_Od_1970(Rok, Mesic, Den) - kZaklad;
  const double cas =
      static_cast<double>(((Hodina * 60 + Minuta) * 60 + Sekunda) * 1000 + Milisekunda) /
      static_cast<double>(kMs_Za_Den);
  // Before 1899-12-30 the whole part is negative and the time still counts forward.
  return dny < 0 ? static_cast<double>(dny) - cas : static_cast<double>(dny) + cas;
}

void Dekodovat_DatumCas(TDatumCas Hodnota, int& Rok, int& Mesic, int& Den, int& Hodina, int& Minuta,
                        int& Sekunda, int& Milisekunda) {
  Rok = Mesic = Den = Hodina = Minuta = Sekunda = Milisekunda = 0;
  TRozlozeni r;
  if (!Rozlozit(Hodnota, r)) return;
  Datum_Z_Dnu_Od_1970(r.Den + kZaklad, Rok, Mesic, Den);
  Hodina = static_cast<int>(r.Ms / 3600000);
  Minuta = static_cast<int>(r.Ms / 60000 % 60);
  Sekunda = static_cast<int>(r.Ms / 1000 % 60);
  Milisekunda = static_cast<int>(r.Ms % 1000);
}

std::string DatumCas_Na_Text(TDatumCas Hodnota) {
  // One decomposition for both halves, so a time that rounds up to midnight moves
  // the date with it.
  TRozlozeni r;
  if (!Rozlozit(Hodnota, r)) return " ";
  return Normalizovat_Datum(Kratke_Datum(r.Den)) + " " + Dlouhy_Cas(r.Ms);
}

std::string Datum_Na_Text(TDatumCas Datum) {
  TRozlozeni r;
  if (!Rozlozit(Datum, r)) return {};
  return Normalizovat_Datum(Kratke_Datum(r.Den));
}

std::string Normalizovat_Datum(const std::string& Text) {
  const char sep = Text.find('-') == std::string::npos ? '.' : '-';
  const size_t p1 = Text.find(sep);
  if (p1 == std::string::npos || p1 == 0) return {};
  const size_t p2 = Text.find(sep, p1 + 1);
  if (p2 == std::string::npos || p2 == p1 + 1) return {};
  std::string a = Text.substr(0, p1);
  std::string b = Text.substr(p1 + 1, p2 - p1 - 1);
  std::string c = Text.substr(p2 + 1);
  std::string& Rok = sep == '.' ? c : a;
  std::string& Den = sep == '.' ? a : c;
  return Doplnit_Nulami(Rok, 4) + "-" + Doplnit_Nulami(b, 2) + "-" + Doplnit_Nulami(Den, 2);
}

std::string Cas_Na_Text(TDatumCas Cas) {
  TRozlozeni r;
  if (!Rozlozit(Cas, r)) return {};
  return Dlouhy_Cas(r.Ms);
}

void Rozdelit_DatumCas(TDatumCas Hodnota, TDatumCas& Dny, TDatumCas& Cas) {
  Dny = std::trunc(Hodnota);
  Cas = Hodnota - Dny;
}

TDatumCas Cas_Z_Textu(const std::string& Text) {
  if (Text == "00:00:00" || Text == "24:00:00") return 0;
  // H:mm or H:mm:ss with the time separator ':'; blanks around are allowed.
  size_t i = Text.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  int h = 0, m = 0, s = 0;
  if (!Cislo(Text, i, h) || i >= Text.size() || Text[i] != ':') return 0;
  ++i;
  if (!Cislo(Text, i, m)) return 0;
  if (i < Text.size() && Text[i] == ':') {
    ++i;
    if (!Cislo(Text, i, s)) return 0;
  }
  if (Text.find_first_not_of(' ', i) != std::string::npos) return 0;
  if (h > 23 || m > 59 || s > 59) return 0;
  return static_cast<double>((h * 60 + m) * 60 + s) / 86400.0;
}

void Rozlozit_Cas(TDatumCas Cas, int& Hodina, int& Minuta, int& Sekunda) {
  Hodina = Minuta = Sekunda = 0;
  TRozlozeni r;
  if (!Rozlozit(Cas, r)) return;
  Hodina = static_cast<int>(r.Ms / 3600000);
  Minuta = static_cast<int>(r.Ms / 60000 % 60);
  Sekunda = static_cast<int>(r.Ms / 1000 % 60);
}

int32_t Cas_Na_Sekundy(TDatumCas Cas) {
  int h = 0, m = 0, s = 0;
  Rozlozit_Cas(Cas, h, m, s);
  return h * 3600 + m * 60 + s;
}
