/*
 * Turns one occurrence into a system log entry and, when a command is set, a background run of
 * that command. Ohlasit_Udalost has Udalost_Systemu build the record once, so the log and the
 * command's environment carry the same text and fields. Both settings are read at each event,
 * without a lock here.
 */
#include "log/Udalosti.h"

#include "log/Logovani.h"
#include "platform/Prikaz.h"
#include "util/Rutiny.h"
#include "util/Text.h"

std::string Prikaz_Pri_Udalosti;
int Limit_Prikazu_ms = 60000;

platforma::TUdalost_Systemu Udalost_Systemu(const TUdalost& Udalost) {
  platforma::TUdalost_Systemu U;
  U.Id = Udalost.Druh;
  // A kind without a row in Druhy_Udalosti leaves U.Uroven at its initial value.
  for (const TPopis_Udalosti& P : Druhy_Udalosti)
    if (P.Druh == Udalost.Druh) U.Uroven = P.Uroven;
  // Only the text loses its control characters; the fields below pass unchanged.
  U.Text = Bez_Ridicich_Znaku(Udalost.Text);
  U.Pole = {{"TRIVASTO_ZALOHA", Udalost.Zaloha},
            {"TRIVASTO_POCITAC", Udalost.Pocitac},
            {"TRIVASTO_PROCESY", Udalost.Procesy},
            {"TRIVASTO_NECINNOST", Udalost.Necinnost},
            {"TRIVASTO_POSLEDNI_AKTIVITA", Udalost.Posledni_Aktivita}};
  return U;
}

void Ohlasit_Udalost(const TUdalost& Udalost) {
  try {
    const platforma::TUdalost_Systemu U = Udalost_Systemu(Udalost);
    platforma::Zapsat_Udalost_Systemu(Jmeno_Souboru(Cesta_Programu()), U);
    if (Prikaz_Pri_Udalosti.empty()) return;
    platforma::TPromenne_Prostredi Promenne = {{"TRIVASTO_UDALOST", std::to_string(U.Id)},
                                               {"TRIVASTO_TEXT", U.Text}};
    Promenne.insert(Promenne.end(), U.Pole.begin(), U.Pole.end());
    const std::string Uvod = CZ("Příkaz při události ") + std::to_string(U.Id) + " ";
    std::string Duvod;
    // Uvod is captured by copy because the callback may run after this function has returned.
    if (!platforma::Spustit_Prikaz_Na_Pozadi(
            Prikaz_Pri_Udalosti, Promenne, Limit_Prikazu_ms,
            [Uvod](const std::string& Proc) {
              if (!Proc.empty()) Log_Zapsat(Log_Chyby, Uvod + Bez_Ridicich_Znaku(Proc) + "...");
            },
            Duvod))
      Log_Zapsat(Log_Chyby, Uvod + CZ("se nepodařilo spustit: ") + Bez_Ridicich_Znaku(Duvod) + "...");
  } catch (...) {
    // An event that cannot be told is lost; the watch goes on.
  }
}
