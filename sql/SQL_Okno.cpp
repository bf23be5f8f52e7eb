#include "sql/SQL_Okno.h"

#include <algorithm>

#include "sql/SQLUnit.h"
#include "util/Text.h"

TSQLOkno* SQLOkno = nullptr;

namespace {

constexpr int kMax_Textu = 100;

void Ukazat_Text(const std::string& Text) { SQLOkno->Kresba->Ukazat_Text(Text); }

// The window goes and the windows it disabled come back.
void Zrusit_Okno() {
  if (SQLOkno == nullptr) return;
  delete SQLOkno;
  SQLOkno = nullptr;
}

}  // namespace

TObdelnik SQL_Misto_Okna(const TObdelnik& Plocha) {
  // Middle on middle, the middle of an even length being the point before its half.
  auto Stred = [](int Zacatek, int Delka) { return (2 * Zacatek + Delka - 1) / 2; };
  return {Stred(Plocha.X, Plocha.Sirka) - Stred(0, SQL_Okno_Sirka),
          Stred(Plocha.Y, Plocha.Vyska) - Stred(0, SQL_Okno_Vyska), SQL_Okno_Sirka, SQL_Okno_Vyska};
}

TSQLOkno::TSQLOkno() { Kresba = Nakreslit_SQLOkno(*this); }

TSQLOkno::~TSQLOkno() {
  Kresba.reset();
  Zakazana_Okna.reset();
}

void TSQLOkno::BitBtn_StornoClick() {
  if (SQL_Zprava(CZ("Chcete opravdu operaci přerušit ?"), 0) == 6) Storno = true;
}

int SQL_Ztmavit(int Slozka) {
  // A tenth of the component, rounded to the nearest integer and halves to the even one.
  int Desetina = Slozka / 10;
  const int Zbytek = Slozka % 10;
  if (Zbytek > 5 || (Zbytek == 5 && Desetina % 2 == 1)) ++Desetina;
  return Slozka - Desetina;
}

TKurzor SQL_Kurzor_Nastavit(TSQL& SQL) {
  const TKurzor Puvodni = Kurzor_Aplikace();
  if (SQL.Menit_Kurzor && Puvodni != Kurzor_Prace) Nastavit_Kurzor_Aplikace(Kurzor_Prace);
  return Puvodni;
}

void SQL_Kurzor_Obnovit(TSQL& SQL, TKurzor Kurzor) {
  if (SQL.Menit_Kurzor) Nastavit_Kurzor_Aplikace(Kurzor);
}

void SQL_Zpracovat_Zpravy() { Zpracovat_Zpravy(); }

void SQL_Stav_Zobrazit(TSQL& SQL, const std::string& Text) {
  if (!SQL.Zobrazovat_Okno) return;
  try {
    // Without an application that draws windows there is no window to show.
    if (!Okna_K_Dispozici()) {
      SQL.Zobrazovat_Okno = false;
      return;
    }
    if (SQL.Hloubka_Stavu <= 0 && SQLOkno == nullptr) {
      SQLOkno = new TSQLOkno();
      // The program's other windows wait until the work is done.
      SQLOkno->Zakazana_Okna = Zakazat_Okna(SQLOkno->Kresba.get());
    }
    if (SQLOkno != nullptr) Ukazat_Text(Text);
    SQL.Hloubka_Stavu = std::max(SQL.Hloubka_Stavu, 0) + 1;
    if (SQLOkno != nullptr && SQL.Hloubka_Stavu <= kMax_Textu) SQLOkno->Texty[SQL.Hloubka_Stavu] = Text;
  } catch (...) {
    SQL.Zobrazovat_Okno = false;
  }
}

void SQL_Stav_Skryt(TSQL& SQL) {
  if (!SQL.Zobrazovat_Okno) return;
  try {
    SQL.Hloubka_Stavu -= 1;
    if (SQL.Hloubka_Stavu > 0) {
      // Back above the kept depth the deepest kept text is shown.
      if (SQLOkno != nullptr) Ukazat_Text(SQLOkno->Texty[std::min(SQL.Hloubka_Stavu, kMax_Textu)]);
    } else {
      SQL.Hloubka_Stavu = 0;
      Zrusit_Okno();
    }
  } catch (...) {
  }
}

void SQL_Stav_Prepsat(TSQL& SQL, const std::string& Text) {
  if (!SQL.Zobrazovat_Okno || SQLOkno == nullptr) return;
  Ukazat_Text(Text);
}

void SQL_Storno_Zobrazit(TSQL& SQL) {
  if (!SQL.Zobrazovat_Okno || SQL.Hloubka_Stavu == 0 || SQLOkno == nullptr) return;
  SQLOkno->Kresba->Ukazat_Storno(SQL_Okno_Vyska_Se_Stornem,
                                 SQL_Okno_Vyska_Se_Stornem - SQL_Tlacitko_Storno.Vyska -
                                     SQL_Tlacitko_Storno_Dole);

  const TObdelnik Tlacitko = SQLOkno->Kresba->Tlacitko_Storno();
  const TBod Mys = Pozice_Mysi();
  const bool Nad_Tlacitkem = Mys.X > Tlacitko.X && Mys.X < Tlacitko.X + Tlacitko.Sirka &&
                             Mys.Y > Tlacitko.Y && Mys.Y < Tlacitko.Y + Tlacitko.Vyska;
  if (Nad_Tlacitkem) {
    // The arrow over the button, and a click waiting there is handled now.
    Nastavit_Kurzor_Aplikace(Kurzor_Sipka);
    SQL_Zpracovat_Zpravy();
  } else {
    Nastavit_Kurzor_Aplikace(Kurzor_Prace);
  }
}

bool SQL_Storno_Pozadovano(const TSQL& SQL) {
  return SQL.Zobrazovat_Okno && SQLOkno != nullptr && SQLOkno->Storno;
}

void SQL_Storno_Zrusit(TSQL& SQL) {
  if (SQL.Zobrazovat_Okno && SQLOkno != nullptr) SQLOkno->Storno = false;
}

int SQL_Zprava(const std::string& Text, int Druh) {
  if (!Okna_K_Dispozici()) return 0;
  return SQL_Otazka(Text, Druh) ? 6 : 7;
}
