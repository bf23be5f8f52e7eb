// The system's log and the event command on Linux: the journal's native protocol and
// syslog's line received on sockets of the test's own where they listen, and the command
// through real shells.

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <regex>
#include <thread>

#include "common/Pomocnik.h"
#include "common/Zurnal_Linux.h"
#include "platform/Prikaz.h"
#include "platform/Udalosti_Systemu.h"
#include "util/Text.h"

namespace {

// Checks how an event leaves the program on Linux: as a datagram to the journal or, without one,
// to syslog, and as environment variables of a shell command run in the background. The log tests
// point the two global socket paths into the fixture's temporary directory, where receivers are
// bound before anything is written. The command tests pass a callback and block on TKonec until it
// has been called. Text goes in as cp1250 and is expected in UTF-8 on every way out, while the
// failure text handed to the callback is still cp1250.
class Udalosti : public ::testing::Test {
 protected:
  // The paths are globals that outlive the test, and this runs after a failed ASSERT too, so no
  // later test writes to a socket in a deleted directory.
  void TearDown() override {
    platforma::Soket_Zurnalu = "/run/systemd/journal/socket";
    platforma::Soket_Syslogu = "/dev/log";
  }
  platforma::TUdalost_Systemu Udalost(platforma::Uroven_Udalosti Uroven) const {
    platforma::TUdalost_Systemu U;
    U.Id = 1001;
    U.Uroven = Uroven;
    U.Text = Utf8_Na_Cp1250("Záloha ČÁST byla nečinná");
    U.Pole = {{"TRIVASTO_ZALOHA", Utf8_Na_Cp1250("ČÁST")},
              {"TRIVASTO_PROCESY", "12, 34"},
              {"TRIVASTO_POSLEDNI_AKTIVITA", "a\nb"},  // a line end takes the binary form
              {"TRIVASTO_NECINNOST", ""}};
    return U;
  }
  test::Docasny_Adresar Adresar_;
  // Refers into Adresar_, so it must stay declared after it: members are initialised in order of
  // declaration.
  const std::filesystem::path& Adresar = Adresar_.Cesta();
};

TEST_F(Udalosti, JournalGetsTheTextLevelIdentifierAndFieldsOfItsOwn) {
  test::Prijemce_Datagramu Zurnal(Adresar / "journal");
  test::Prijemce_Datagramu Syslog(Adresar / "log");
  platforma::Soket_Zurnalu = (Adresar / "journal").string();
  platforma::Soket_Syslogu = (Adresar / "log").string();
  // The journal's PRIORITY uses syslog severities: 3 error, 4 warning, 6 informational.
  const std::pair<platforma::Uroven_Udalosti, const char*> Urovne[] = {
      {platforma::Uroven_Udalosti::Chyba, "3"},
      {platforma::Uroven_Udalosti::Varovani, "4"},
      {platforma::Uroven_Udalosti::Informace, "6"}};
  for (const auto& [Uroven, Priorita] : Urovne) {
    SCOPED_TRACE(Priorita);
    ASSERT_EQ(platforma::Zapsat_Udalost_Systemu("Trivasto_hlidac.exe", Udalost(Uroven)), 0);
    const auto Prijate = Zurnal.Prijate();
    // The same receiver serves all three rounds, so exactly one datagram here also means that the
    // previous round left none behind.
    ASSERT_EQ(Prijate.size(), 1u);
    const auto Pole = test::Pole_Zurnalu(Prijate[0]);
    EXPECT_EQ(Pole.count("!"), 0u) << Prijate[0];
    EXPECT_EQ(Pole.at("MESSAGE"), "Záloha ČÁST byla nečinná");
    EXPECT_EQ(Pole.at("PRIORITY"), Priorita);
    EXPECT_EQ(Pole.at("SYSLOG_IDENTIFIER"), "Trivasto_hlidac.exe");
    EXPECT_EQ(Pole.at("SYSLOG_PID"), std::to_string(getpid()));
    EXPECT_EQ(Pole.at("TRIVASTO_UDALOST"), "1001");
    EXPECT_EQ(Pole.at("TRIVASTO_ZALOHA"), "ČÁST");
    EXPECT_EQ(Pole.at("TRIVASTO_PROCESY"), "12, 34");
    EXPECT_EQ(Pole.at("TRIVASTO_POSLEDNI_AKTIVITA"), "a\nb");
    EXPECT_EQ(Pole.at("TRIVASTO_NECINNOST"), "");
  }
  EXPECT_TRUE(Syslog.Prijate().empty());  // a journal that listens takes them all
}

TEST_F(Udalosti, WithoutAJournalSyslogGetsOneLineAndWithNeitherNothingFails) {
  test::Prijemce_Datagramu Syslog(Adresar / "log");
  platforma::Soket_Zurnalu = (Adresar / "no-journal").string();
  platforma::Soket_Syslogu = (Adresar / "log").string();
  ASSERT_EQ(platforma::Zapsat_Udalost_Systemu("Trivasto_hlidac.exe",
                                              Udalost(platforma::Uroven_Udalosti::Varovani)),
            0);
  const auto Prijate = Syslog.Prijate();
  ASSERT_EQ(Prijate.size(), 1u);
  // user.warning, the local time, the identifier with the process id, the text in UTF-8.
  const std::regex Radek("<12>[A-Z][a-z]{2} [ 1-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] "
                         "Trivasto_hlidac\\.exe\\[" + std::to_string(getpid()) +
                         "\\]: Záloha ČÁST byla nečinná");
  // The 12 is facility user (1) times 8 plus severity warning (4). The whole datagram must match,
  // so a trailing line end would fail; a one-digit day is padded with a blank.
  EXPECT_TRUE(std::regex_match(Prijate[0], Radek)) << Prijate[0];

  // The journal's path still leads nowhere, so now neither socket exists and the result is 1
  // instead of 0.
  platforma::Soket_Syslogu = (Adresar / "no-syslog").string();
  EXPECT_EQ(platforma::Zapsat_Udalost_Systemu("x", Udalost(platforma::Uroven_Udalosti::Chyba)), 1);
}

// What the command's watcher reported, once it has.
struct TKonec {
  // Guards Hotovo and Proc, which the callback sets while the test's thread polls.
  std::mutex Zamek;
  bool Hotovo = false;
  std::string Proc;
  // The callback keeps a pointer to this object, which therefore has to live until the command's
  // end was reported; the tests call Pockat before leaving its scope.
  std::function<void(const std::string&)> Zpetne() {
    return [this](const std::string& P) {
      std::lock_guard<std::mutex> z(Zamek);
      Proc = P;
      Hotovo = true;
    };
  }
  bool Pockat(int Sekund) {
    return test::Dockat([this] { std::lock_guard<std::mutex> z(Zamek); return Hotovo; }, Sekund, 20);
  }
};

TEST_F(Udalosti, CommandGetsTheFieldsInUtf8AndItsResultIsTold) {
  const std::string Soubor = (Adresar / "prostredi.txt").string();
  TKonec Konec;
  std::string Duvod;
  setenv("TRIVASTO_TEXT", "stará hodnota", 1);  // the event's own replaces the inherited one
  ASSERT_TRUE(platforma::Spustit_Prikaz_Na_Pozadi(
      "printf '%s|%s|%s\\n' \"$TRIVASTO_UDALOST\" \"$TRIVASTO_TEXT\" \"$HOME\" > '" + Soubor + "'",
      {{"TRIVASTO_UDALOST", "1001"}, {"TRIVASTO_TEXT", Utf8_Na_Cp1250("Záloha ČÁST")}}, 60000,
      Konec.Zpetne(), Duvod))
      << Duvod;
  unsetenv("TRIVASTO_TEXT");
  ASSERT_TRUE(Konec.Pockat(30));
  // An empty reason stands for success, exit code 0.
  EXPECT_EQ(Konec.Proc, "");
  EXPECT_EQ(test::Precist(Soubor), "1001|Záloha ČÁST|" + std::string(getenv("HOME")) + "\n");

  // Failures, each told once by the watcher (cp1250).
  const std::pair<const char*, const char*> Selhani[] = {
      {"exit 3", "skončil s kódem 3"},
      {"neexistujici_prikaz_trivasto 2>/dev/null", "skončil s kódem 127"},
      {"kill -9 $$", "ukončen signálem 9"},
  };
  // The start succeeds in each case because the shell itself runs; 127 is its code for a command
  // not found, and $$ makes it kill itself.
  for (const auto& [Prikaz, Proc] : Selhani) {
    SCOPED_TRACE(Prikaz);
    TKonec K;
    ASSERT_TRUE(platforma::Spustit_Prikaz_Na_Pozadi(Prikaz, {}, 60000, K.Zpetne(), Duvod));
    ASSERT_TRUE(K.Pockat(30));
    EXPECT_EQ(Cp1250_Na_Utf8(K.Proc), Proc);
  }
}

TEST_F(Udalosti, HangingCommandDoesNotDelayTheCallerAndIsEndedWithWhatItStarted) {
  const std::filesystem::path Pid_Soubor = Adresar / "pid";
  TKonec Konec;
  std::string Duvod;
  // The shell starts a child of its own and waits for it: both must end at the limit.
  ASSERT_TRUE(platforma::Spustit_Prikaz_Na_Pozadi(
      "sleep 300 & echo $! > '" + Pid_Soubor.string() + "'; wait", {}, 1500, Konec.Zpetne(),
      Duvod));
  // Once the file has content, the shell's child exists and its id is known.
  const std::string Pid = test::Dockat_Obsahu(Pid_Soubor, 30);
  ASSERT_FALSE(Pid.empty());
  const pid_t Potomek = std::stoi(Pid);
  // Back with the caller while the command still runs.
  EXPECT_EQ(kill(Potomek, 0), 0);
  {
    std::lock_guard<std::mutex> z(Konec.Zamek);
    EXPECT_FALSE(Konec.Hotovo);
  }
  ASSERT_TRUE(Konec.Pockat(30));
  // The limit of 1500 ms is told in whole seconds, as 2.
  EXPECT_EQ(Cp1250_Na_Utf8(Konec.Proc), "neskončil do 2 s, ukončen");
  // Polled, because a killed process still answers signal 0 until it has been reaped, and this
  // grandchild is not the test's to reap.
  EXPECT_TRUE(test::Dockat([&] { return kill(Potomek, 0) != 0; }, 10, 20));
}

}  // namespace
