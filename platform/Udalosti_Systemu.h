#pragma once
// The system's own log of events, where administrators look: the systemd journal (or
// syslog where no journal runs) on Linux, the Application event log on Windows.
// Texts are the program's cp1250 texts; each side converts at its border. Nothing here
// throws.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace platforma {

enum class Uroven_Udalosti { Informace, Varovani, Chyba };

struct TUdalost_Systemu {
  uint32_t Id = 0;                         // the kind of the event (the Windows event ID)
  Uroven_Udalosti Uroven = Uroven_Udalosti::Informace;
  std::string Text;                        // one line, cp1250
  // Fields of its own: a name of capitals, digits and '_' ("TRIVASTO_ZALOHA") and its
  // value. The journal keeps them by name; the event log gets the values in this order
  // after the text, as the inserts %2, %3, ... of its message.
  std::vector<std::pair<std::string, std::string>> Pole;
};

// Writes the event under the name Identifikator (the program's name). 0 written; 1 no
// log to write to; 2 the log refused it. A caller goes on whatever the result: the log
// is a report, never a condition of the work.
int Zapsat_Udalost_Systemu(const std::string& Identifikator, const TUdalost_Systemu& Udalost);

// Linux: the sockets the journal and syslog listen on, tried in this order. Tests put
// a receiving socket of their own in their place.
extern std::string Soket_Zurnalu;   // "/run/systemd/journal/socket"
extern std::string Soket_Syslogu;   // "/dev/log"

// Windows: the event source the program writes under, registered by
// Registrovat_Zdroj_Udalosti. Unregistered, the events are written all the same and
// Event Viewer shows their strings without the message's text.
inline constexpr char Zdroj_Udalosti[] = "Trivasto_hlidac";

// Registers the event source with its message table in the program file Program (needs
// an administrator on Windows). 0 done, or nothing to register (Linux); 1 failure, with
// the system's reason in Duvod.
int Registrovat_Zdroj_Udalosti(const std::string& Program, std::string& Duvod);

}  // namespace platforma
