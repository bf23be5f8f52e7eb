#pragma once
// What a watchdog's run leaves behind, byte for byte the same from the Linux and the
// Windows program: the lines of its logs and its Trivasto.ini. The end-to-end tests of
// both systems check their program against these.

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "sql/SQL_Pomocnik.h"
#include "util/Text.h"

namespace test::hlidac {

// The messages of a log file's lines (cp1250). Every line must stand in its frame: the
// time stamp "yyyy-mm-dd hh:mm:ss.mmm: " before the message and CR LF after it; a line
// that does not comes back whole with "?!" before it, so that a comparison shows it.
inline std::vector<std::string> Zpravy(const std::string& Obsah) {
  static const std::string Tvar = "dddd-dd-dd dd:dd:dd.ddd: ";
  std::vector<std::string> Radky;
  size_t Od = 0;
  while (Od < Obsah.size()) {
    const size_t Konec = Obsah.find("\r\n", Od);
    const std::string Radek = Obsah.substr(Od, Konec == std::string::npos ? std::string::npos : Konec - Od);
    bool V_Ramci = Konec != std::string::npos && Radek.size() >= Tvar.size();
    for (size_t i = 0; V_Ramci && i < Tvar.size(); ++i)
      V_Ramci = Tvar[i] == 'd' ? std::isdigit(static_cast<unsigned char>(Radek[i])) != 0
                               : Radek[i] == Tvar[i];
    Radky.push_back(V_Ramci ? Radek.substr(Tvar.size()) : "?!" + Radek);
    if (Konec == std::string::npos) break;
    Od = Konec + 2;
  }
  return Radky;
}

// The first line of every run that reached the job lookup; Zaloha is the job name as
// the program shows it (upper-cased, cp1250).
inline std::string Spustena(const std::string& Zaloha) {
  return CZ("Aplikace TRIVASTO_HLIDAC.EXE / ") + Zaloha + CZ(" spuštěna...");
}

// The last two lines of a run that ended by itself.
inline std::vector<std::string> Konec(const std::string& Zaloha) {
  return {CZ("Aplikace TRIVASTO_HLIDAC.EXE / ") + Zaloha + CZ(" ukončena..."), std::string(87, '=')};
}

inline std::vector<std::string> Spojit(std::vector<std::string> Prvni,
                                       const std::vector<std::string>& Druhe) {
  Prvni.insert(Prvni.end(), Druhe.begin(), Druhe.end());
  return Prvni;
}

// The OK log of a local job whose run hung: the backup application (P1) and the copy tool
// (P2) ended, the backup started again, and the run that then ended seen by a later check.
// Posledni_Aktivita is the hung record's last activity as the server gives it.
inline std::vector<std::string> OK_Zaseknute_Zalohy(const std::string& Zaloha, int64_t P1,
                                                    int64_t P2,
                                                    const std::string& Posledni_Aktivita) {
  return Spojit({Spustena(Zaloha),
                 CZ("Aplikace TRIVASTO.EXE / ") + Zaloha + CZ(": poslední aktivita: ") +
                     Posledni_Aktivita,
                 CZ("    -> ukončení aplikace Trivasto.exe: PID = ") + std::to_string(P1),
                 CZ("    -> ukončení aplikace Trivasto.exe: OK"),
                 CZ("    -> ukončení aplikace RoboCopy.exe: PID = ") + std::to_string(P2),
                 CZ("    -> ukončení aplikace RoboCopy.exe: OK"),
                 CZ("Spouštím aplikaci Trivasto.exe / ") + Zaloha,
                 CZ("Záloha ") + Zaloha + CZ(" ukončena...")},
                Konec(Zaloha));
}

// The OK log of a remote job whose run had ended; of a run that ended without a line of
// its own (an inactive remote job, a job not found).
inline std::vector<std::string> OK_Ukoncene_Zalohy(const std::string& Zaloha) {
  return Spojit({Spustena(Zaloha), CZ("Záloha ") + Zaloha + CZ(" ukončena...")}, Konec(Zaloha));
}
inline std::vector<std::string> OK_Start_A_Konec(const std::string& Zaloha) {
  return Spojit({Spustena(Zaloha)}, Konec(Zaloha));
}

// The start of the ERRORS line of a job the control database does not know; the rest of
// the line is the lookup's second statement.
inline std::string Nenalezena(const std::string& Databaze) {
  return CZ("V řídící databázi \"") + Databaze +
         CZ("\" nebyl nalezen žádný adekvátní záznam...\rSQL dotaz: select ");
}

// The ERRORS line of a run whose Trivasto.ini names no database: no connection is tried.
inline std::string Bez_Databaze() {
  return CZ("Řídící databázi \"\" se nepodařilo otevřít... (DB=\"\")");
}

// Trivasto.ini as a test writes it before the run: the test's control database, the
// inactivity limit in minutes.
inline std::string Ini_Pred_Behem(const std::string& Pc, const std::string& Databaze, int Limit,
                                  const std::string& Host = kHost, const std::string& Uzivatel = kUzivatel) {
  return "[" + Pc + CZ(" - Databáze") + "]\r\nHost=" + Host + "\r\nUser=" + Uzivatel +
         "\r\nDatabase=" + Databaze + "\r\n[" + Pc + " - TRIVASTO_HLIDAC.EXE]\r\n" +
         CZ("Doba nečinnosti") + "=" + std::to_string(Limit) + "\r\n";
}

// Trivasto.ini after a run of the job that reached its end: the defaults written back at
// the start and the window's position (X, Y) stored at the end in the job's own section.
inline std::string Ini_Po_Behu(const std::string& Pc, const std::string& Databaze, int Limit,
                               const std::string& Zaloha, int X, int Y) {
  return "[" + Pc + CZ(" - Databáze") + "]\r\nHost=" + kHost + "\r\nUser=" + kUzivatel +
         "\r\nDatabase=" + Databaze + CZ("\r\nMin. počet záloh=10\r\nMin. počet dnů záloh=30\r\n[") +
         Pc + " - TRIVASTO_HLIDAC.EXE]\r\n" + CZ("Doba nečinnosti") + "=" + std::to_string(Limit) +
         "\r\n[Update]\r\nAdresa=\\\\Server\r\n[" + Pc + " - TRIVASTO_HLIDAC.EXE - " + Zaloha +
         " - Okno]\r\nX=" + std::to_string(X) + "\r\nY=" + std::to_string(Y) + "\r\n";
}

}  // namespace test::hlidac
