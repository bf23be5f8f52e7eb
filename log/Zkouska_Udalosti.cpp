// The alert path tried by hand (Trivasto_aktualizace.exe zkouska-udalosti): what it
// says goes to the administrator's console, never into the watchdog's logs.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "log/Udalosti.h"
#include "platform/Prikaz.h"
#include "util/Datum.h"
#include "util/Rutiny.h"
#include "util/Text.h"

// Sends one sample event down the alert path: first into the system log, then, whatever the log
// answered, to the command given in Prikaz, adding a line to Zprava for each outcome. The command
// gets the event's number, text and fields as environment variables, taken from the same U that
// was logged. The result is 0 only when the command was started and reported an empty Proc in
// time; a failed log write changes the message but not the result, and an empty Prikaz gives 1.
int Vyzkouset_Udalost(const std::string& Program, const std::string& Pocitac, const std::string& Prikaz,
                      std::vector<std::string>& Zprava) {
  TUdalost Vzor;
  Vzor.Druh = Udalost_Zkouska;
  Vzor.Text = CZ("zkouška upozornění");
  Vzor.Zaloha = "ZKOUSKA";
  Vzor.Pocitac = Pocitac;
  Vzor.Procesy = "1234, 1240";
  Vzor.Necinnost = "60";
  Vzor.Posledni_Aktivita = DatumCas_Na_Text(Ted());
  const platforma::TUdalost_Systemu U = Udalost_Systemu(Vzor);
  switch (platforma::Zapsat_Udalost_Systemu(Program, U)) {
    case 0:
      Zprava.push_back(CZ("Událost 1000 (zkouška upozornění) zapsána do systémového logu."));
      break;
    case 1:
      Zprava.push_back(CZ("Událost 1000 nebylo kam zapsat: systémový log tu není."));
      break;
    default:
      Zprava.push_back(CZ("Událost 1000 systémový log odmítl."));
      break;
  }
  if (Prikaz.empty()) {
    Zprava.push_back(CZ("Příkaz při události není nastaven (Trivasto.ini, sekce ") + Pocitac +
                     CZ(" - TRIVASTO_HLIDAC.EXE)."));
    return 1;
  }
  platforma::TPromenne_Prostredi Promenne = {{"TRIVASTO_UDALOST", std::to_string(U.Id)},
                                             {"TRIVASTO_TEXT", U.Text}};
  Promenne.insert(Promenne.end(), U.Pole.begin(), U.Pole.end());
  // The watcher thread reports the end; this thread waits for it.
  struct TKonec {
    std::mutex Zamek;
    std::condition_variable Signal;
    bool Hotovo = false;
    std::string Proc;
  };
  // Shared ownership, because the wait below can give up and return while the report is still to
  // come: the callback's copy of the pointer then keeps the mutex and the flag alive.
  auto Konec = std::make_shared<TKonec>();
  std::string Duvod;
  if (!platforma::Spustit_Prikaz_Na_Pozadi(
          Prikaz, Promenne, Limit_Prikazu_ms,
          [Konec](const std::string& Proc) {
            std::lock_guard<std::mutex> Z(Konec->Zamek);
            Konec->Proc = Proc;
            Konec->Hotovo = true;
            Konec->Signal.notify_all();
          },
          Duvod)) {
    Zprava.push_back(CZ("Příkaz při události se nepodařilo spustit: ") + Bez_Ridicich_Znaku(Duvod));
    return 1;
  }
  std::unique_lock<std::mutex> Z(Konec->Zamek);
  // The watcher ends the command at its limit and then reports; a little more for that.
  if (!Konec->Signal.wait_for(Z, std::chrono::milliseconds(Limit_Prikazu_ms + 10000),
                              [&] { return Konec->Hotovo; })) {
    Zprava.push_back(CZ("Příkaz při události neskončil."));
    return 1;
  }
  if (!Konec->Proc.empty()) {
    Zprava.push_back(CZ("Příkaz při události ") + Bez_Ridicich_Znaku(Konec->Proc) + ".");
    return 1;
  }
  Zprava.push_back(CZ("Příkaz při události proběhl a skončil s kódem 0."));
  return 0;
}
