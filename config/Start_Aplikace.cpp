#include "config/Start_Aplikace.h"

#include <cstdio>
#include <cstdlib>

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include "config/IniSoubor.h"
#include "log/Logovani.h"
#include "util/Podadresar.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

constexpr int32_t Limit_Logu = 1000000;  // bytes per log file before it is renamed

// The window stays on the screen: not left of or above it, not beyond its right or
// bottom edge (a window larger than the screen ends up at a negative position).
void Umistit_Okno(QWidget* Okno) {
  const QScreen* Obrazovka = QGuiApplication::primaryScreen();
  if (!Obrazovka) return;
  const QSize Plocha = Obrazovka->geometry().size();
  const QSize Rozmer = Okno->frameGeometry().size();
  if (Ini.X < 0) Ini.X = 0;
  if (Ini.X + Rozmer.width() > Plocha.width()) Ini.X = Plocha.width() - Rozmer.width();
  if (Ini.Y < 0) Ini.Y = 0;
  if (Ini.Y + Rozmer.height() > Plocha.height()) Ini.Y = Plocha.height() - Rozmer.height();
  Okno->move(Ini.X, Ini.Y);
}

void Nastavit_Titulek(QWidget* Okno, const std::string& Nazev_Zalohy) {
  std::string Titulek;
  if (Aplikace == APLIKACE_TRIVASTO)
    Titulek = CZ("Trivasto: ") + Nazev_Zalohy;
  else if (Aplikace == APLIKACE_HLIDAC)
    Titulek = CZ("Trivasto: hlídač [") + Nazev_Zalohy + "]";
  else if (Aplikace == APLIKACE_VELIKOST)
    Titulek = CZ("Trivasto: velikost [") + Nazev_Zalohy + "]";
  else if (Aplikace == APLIKACE_BOD_OBNOVY)
    Titulek = CZ("Trivasto: bod obnovy [") + Nazev_Zalohy + "]";
  else
    return;  // other programs keep their caption
  Okno->setWindowTitle(QString::fromUtf8(Cp1250_Na_Utf8(Titulek)));
}

}  // namespace

void Start_Aplikace(QWidget* Hlavni_Okno, const std::string& Nazev_Zalohy) {
  Nacti_Ini(Nazev_Zalohy);
  Umistit_Okno(Hlavni_Okno);
  Nastavit_Titulek(Hlavni_Okno, Nazev_Zalohy);

  // A folder that cannot be made shows later as log lines that cannot be written.
  std::string Adresar = Adresar_Programu() + "/Log";
  Vytvorit_Podadresar(Adresar);
  Adresar += "/" + Pocitac;
  Vytvorit_Podadresar(Adresar);
  Adresar += "/" + Aplikace;
  Vytvorit_Podadresar(Adresar);

  const std::string Zaklad = Je_Aplikace_Pro_Zalohu(Aplikace) ? Nazev_Zalohy : Aplikace;
  Log_Nastavit(Log_Chyby, Adresar + "/" + Zaklad + "_ERRORS.log", Limit_Logu);
  Log_Nastavit(Log_OK, Adresar + "/" + Zaklad + "_OK.log", Limit_Logu);
}

void Konec_Aplikace(QWidget* Hlavni_Okno) {
  Ini.X = Hlavni_Okno->x();
  Ini.Y = Hlavni_Okno->y();
  Uloz_Okno(Je_Aplikace_Pro_Zalohu(Aplikace) ? Velka_Pismena(Zaloha.data_name) : std::string());
}

void Ukoncit_Aplikaci(int32_t Kod) {
  std::fflush(nullptr);
  std::_Exit(Kod);
}
