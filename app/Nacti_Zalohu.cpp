// The job lookup, run once on the first activation of the main window.

#include <QCoreApplication>

#include "app/Trivasto_hlidac_f.h"
#include "config/IniSoubor.h"
#include "log/Logovani.h"
#include "util/Text.h"

void TForm1::Nacti_Zalohu() {
  // Drawn before the database is asked.
  repaint();
  QCoreApplication::processEvents();
  Log_Zapsat(Log_OK, CZ("Aplikace ") + Aplikace + " / " + Nazev_Zalohy + CZ(" spuštěna..."));
  Vzdalena_Zaloha = false;
  Zobraz_Stav(false, CZ("Čtu informace o záloze dat ") + Nazev_Zalohy + "...");
}
