// The events on Windows: what the event log is handed (Wine keeps no event log, so the
// calls are taken through the platform's table), the message table read back from the
// built Trivasto_hlidac.exe, the source's registration by Trivasto_aktualizace.exe, and
// the command run end to end.

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "common/Pomocnik.h"
#include "log/Logovani.h"
#include "log/Udalosti.h"
#include "platform/Pomocne_Windows.h"
#include "platform/Prikaz.h"
#include "util/Rutiny.h"
#include "util/Text.h"
#include "windows/Reg_Windows.h"

namespace fs = std::filesystem;

namespace {

fs::path Slozka_Testu() { return fs::path(Cp1250_Na_Utf8(Adresar_Programu())); }
// u8string() yields char8_t, a type of its own in C++20, so the bytes are copied into a
// std::string before the conversion to cp1250, the encoding in which the tests hand paths to the
// program.
std::string Cp(const fs::path& p) {
  const std::u8string s = p.u8string();
  return Utf8_Na_Cp1250(std::string(s.begin(), s.end()));
}

// What ReportEventW was handed, one record per call.
struct TZapis {
  // ReportEventW gets only a handle, so the name is copied from the last registration.
  std::wstring Zdroj;
  WORD Typ;
  DWORD Id;
  std::vector<std::wstring> Texty;
};
// The replaced calls below are lambdas without captures, so what they share with the tests lives
// at namespace scope; SetUp empties the list because it outlives each test.
std::vector<TZapis> Zapisy;
std::wstring Zdroj;
// An arbitrary non-null value, only compared and never used as a real handle. A test sets it to
// nullptr to play a log that cannot be opened.
HANDLE Odpoved_Registrace = reinterpret_cast<HANDLE>(0x1234);

class Udalosti_Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    Zapisy.clear();
    Odpoved_Registrace = reinterpret_cast<HANDLE>(0x1234);
    platforma::Volani_Windows.RegisterEventSourceW = [](LPCWSTR Server, LPCWSTR Nazev) -> HANDLE {
      // A call that names a server records "?" as its source, which fails the later comparison
      // with L"Trivasto_hlidac": the events belong in the local log.
      Zdroj = Server == nullptr ? Nazev : L"?";
      return Odpoved_Registrace;
    };
    platforma::Volani_Windows.ReportEventW = [](HANDLE Log, WORD Typ, WORD Kategorie, DWORD Id, PSID,
                                                WORD Pocet, DWORD Data, LPCWSTR* Texty, LPVOID) -> BOOL {
      // A wrong handle, a category or raw data is refused without a record, so the test sees it as
      // a missing entry in Zapisy.
      if (Log != Odpoved_Registrace || Kategorie != 0 || Data != 0) return FALSE;
      // The strings are copied here, as the caller's pointers need not be valid after the call
      // returns.
      Zapisy.push_back({Zdroj, Typ, Id, std::vector<std::wstring>(Texty, Texty + Pocet)});
      return TRUE;
    };
    platforma::Volani_Windows.DeregisterEventSource = [](HANDLE Log) -> BOOL {
      return Log == Odpoved_Registrace;
    };
    Log_Nastavit(Log_Chyby, Cp(Adresar / "ERRORS.log"), 1000000);
  }
  // Undoes the process-wide changes, so that later tests start with a fresh call table, no command
  // and no error log. It runs before the fixture's members are destroyed, so the log is turned
  // away from the temporary folder while Adresar_ still exists.
  void TearDown() override {
    platforma::Volani_Windows = platforma::TVolani_Windows();
    Prikaz_Pri_Udalosti.clear();
    Log_Nastavit(Log_Chyby, "", 0);
  }
  // The values are the same for every kind, only Druh differs. Texts with Czech letters are
  // converted to cp1250 because this source is in UTF-8 and the program's strings are not.
  static TUdalost Udalost(TDruh_Udalosti Druh) {
    TUdalost U;
    U.Druh = Druh;
    U.Text = Utf8_Na_Cp1250("Záloha ČÁST byla nečinná");
    U.Zaloha = Utf8_Na_Cp1250("ČÁST");
    U.Pocitac = "PC1";
    U.Procesy = "12, 34";
    U.Necinnost = "3600";
    U.Posledni_Aktivita = "2026-12-16 01:00:00";
    return U;
  }
  test::Docasny_Adresar Adresar_;
  // A reference into Adresar_, so it has to be declared after it: members are initialised in the
  // order of declaration.
  const fs::path& Adresar = Adresar_.Cesta();
};

TEST_F(Udalosti_Windows, EventLogGetsTheSourceTheIdTheLevelAndTheStringsOfEachKind) {
  const std::pair<TDruh_Udalosti, WORD> Druhy[] = {
      {Udalost_Zkouska, EVENTLOG_INFORMATION_TYPE},
      {Udalost_Zaloha_Obnovena, EVENTLOG_WARNING_TYPE},
      {Udalost_Nelze_Ukoncit, EVENTLOG_ERROR_TYPE},
      {Udalost_Stale_Bezi, EVENTLOG_ERROR_TYPE},
      {Udalost_Druha_Zaloha, EVENTLOG_ERROR_TYPE},
      {Udalost_Nespustena, EVENTLOG_ERROR_TYPE},
      {Udalost_Vzdalena_Visi, EVENTLOG_WARNING_TYPE},
      {Udalost_Databaze_Nedostupna, EVENTLOG_ERROR_TYPE},
      {Udalost_Databaze_Dostupna, EVENTLOG_INFORMATION_TYPE},
      {Udalost_Start_Selhal, EVENTLOG_ERROR_TYPE},
      {Udalost_Pokusy_Vycerpany, EVENTLOG_ERROR_TYPE},
  };
  // A kind added to Druhy_Udalosti without a row above fails here. Only the counts are compared,
  // so the row itself must name the right kind and level.
  ASSERT_EQ(std::size(Druhy), std::size(Druhy_Udalosti));
  for (const auto& [Druh, Typ] : Druhy) {
    SCOPED_TRACE(Druh);
    Zapisy.clear();
    Ohlasit_Udalost(Udalost(Druh));
    ASSERT_EQ(Zapisy.size(), 1u);
    EXPECT_EQ(Zapisy[0].Zdroj, L"Trivasto_hlidac");
    EXPECT_EQ(Zapisy[0].Id, static_cast<DWORD>(Druh));
    EXPECT_EQ(Zapisy[0].Typ, Typ);
    // The order matters: the message table picks its inserts by position, so the text comes first
    // and the last activity sixth, as in Vlozky of the next test.
    EXPECT_EQ(Zapisy[0].Texty,
              (std::vector<std::wstring>{L"Záloha ČÁST byla nečinná", L"ČÁST", L"PC1", L"12, 34", L"3600",
                                         L"2026-12-16 01:00:00"}));
  }
  // A log that cannot be opened loses the event, and nothing else happens.
  Odpoved_Registrace = nullptr;
  Zapisy.clear();
  Ohlasit_Udalost(Udalost(Udalost_Start_Selhal));
  EXPECT_TRUE(Zapisy.empty());
  EXPECT_FALSE(fs::exists(Adresar / "ERRORS.log"));
}

TEST_F(Udalosti_Windows, BuiltWatchdogCarriesTheCzechMessageOfEachKind) {
  const fs::path Program = Slozka_Testu() / "Trivasto_hlidac.exe";
  // Mapped as data and as an image resource, the program's message table can be read without
  // running any of its code.
  const HMODULE Modul = LoadLibraryExW(Program.wstring().c_str(), nullptr,
                                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_NE(Modul, nullptr) << GetLastError();
  // The inserts as FormatMessageW takes an argument array: one pointer-sized value each.
  const DWORD_PTR Vlozky[] = {
      reinterpret_cast<DWORD_PTR>(L"Text události"), reinterpret_cast<DWORD_PTR>(L"ČÁST"),
      reinterpret_cast<DWORD_PTR>(L"PC1"),           reinterpret_cast<DWORD_PTR>(L"12, 34"),
      reinterpret_cast<DWORD_PTR>(L"3600"),          reinterpret_cast<DWORD_PTR>(L"2026-12-16 01:00:00")};
  for (const TPopis_Udalosti& P : Druhy_Udalosti) {
    SCOPED_TRACE(P.Druh);
    wchar_t Zprava[2048] = L"";
    // Language 0: the neutral entry first, as Event Viewer asks on any Windows.
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, Modul,
                                   P.Druh, 0, Zprava, 2048, reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(Vlozky)));
    ASSERT_GT(n, 0u) << GetLastError();
    const std::wstring Text(Zprava, n);
    // Kinds about a backup's run carry three more lines: processes, idle time and last activity.
    // The comparison relies on the numeric order of the kinds, so a new kind has to be placed on
    // the right side of it or named here.
    const bool O_Behu = P.Druh <= Udalost_Vzdalena_Visi || P.Druh == Udalost_Pokusy_Vycerpany;
    const std::wstring Ocekavany =
        std::wstring(L"Text události\r\n\r\nZáloha: ČÁST\r\nPočítač: PC1") +
        (O_Behu ? L"\r\nProcesy: 12, 34\r\nNečinnost: 3600 s\r\nPoslední aktivita: 2026-12-16 01:00:00" : L"");
    // Only the beginning is compared, so whatever follows the expected lines does not matter, such
    // as a closing line break.
    EXPECT_EQ(Text.substr(0, Ocekavany.size()), Ocekavany);
  }
  FreeLibrary(Modul);
}

TEST_F(Udalosti_Windows, UpdateToolRegistersTheSourceWithTheWatchdogsMessageTable) {
  const std::string Klic =
      "HKLM\\SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Trivasto_hlidac";
  // Removes what an earlier run may have left, so the values read below come from this run of the
  // tool. The exit code is ignored, since the key may not exist.
  test::Spustit_Reg("delete \"" + Klic + "\" /f");
  const fs::path Nastroj = Slozka_Testu() / "Trivasto_aktualizace.exe";
  const std::string Program = Utf8_Na_Cp1250("C:\\Program Files\\Záloha\\Trivasto_hlidac.exe");
  // The first item of the list is the program itself, as argv[0]. The tool is a process of its
  // own, so the calls replaced in SetUp do not affect it.
  ASSERT_EQ(platforma::Spustit_A_Pockat(Cp(Nastroj), {Cp(Nastroj), "registrovat-udalosti", Program}, 60000),
            0);
  wchar_t Soubor[512] = L"";
  DWORD Velikost = sizeof Soubor;
  const std::wstring Cesta =
      L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Trivasto_hlidac";
  // RRF_RT_REG_EXPAND_SZ makes a value of another type fail, and RegGetValueW accepts that flag
  // only together with RRF_NOEXPAND.
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, Cesta.c_str(), L"EventMessageFile",
                         RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, nullptr, Soubor, &Velikost),
            ERROR_SUCCESS);
  EXPECT_EQ(std::wstring(Soubor), L"C:\\Program Files\\Záloha\\Trivasto_hlidac.exe");
  DWORD Typy = 0;
  // The size goes in and comes out in bytes; the previous call left the length of the path in it.
  Velikost = sizeof Typy;
  ASSERT_EQ(RegGetValueW(HKEY_LOCAL_MACHINE, Cesta.c_str(), L"TypesSupported", RRF_RT_REG_DWORD, nullptr,
                         &Typy, &Velikost),
            ERROR_SUCCESS);
  // The sum of the error (1), warning (2) and information (4) types, the three levels the events
  // use.
  EXPECT_EQ(Typy, 7u);
  test::Spustit_Reg("delete \"" + Klic + "\" /f");
}

// What the command's watcher reported, once it has.
struct TKonec {
  std::mutex Zamek;
  bool Hotovo = false;
  std::string Proc;
  bool Pockat() {
    // The lock is taken anew for each poll and released between polls, so the callback can get in
    // to set the result.
    return test::Dockat([this] { std::lock_guard<std::mutex> z(Zamek); return Hotovo; }, 60, 50);
  }
  // The callback keeps a pointer to this object, which must therefore outlive the watcher's
  // report. Proc is written before Hotovo under one lock, so after Pockat returned true the reason
  // can be read without locking.
  std::function<void(const std::string&)> Zpetne() {
    return [this](const std::string& P) {
      std::lock_guard<std::mutex> z(Zamek);
      Proc = P;
      Hotovo = true;
    };
  }
};

TEST_F(Udalosti_Windows, CommandRunsWithTheEventsFieldsWithoutAWindowAndFailuresAreOneErrorLine) {
  const fs::path Pomocnik = Slozka_Testu() / "trivasto_windows_pomocnik.exe";
  const fs::path Vystup = Adresar / "prostredi.txt";
  Prikaz_Pri_Udalosti = "\"" + Cp(Pomocnik) + "\" prostredi \"" + Cp(Vystup) + "\"";
  Ohlasit_Udalost(Udalost(Udalost_Zaloha_Obnovena));
  const std::string Radek = test::Dockat_Obsahu(Vystup, 60);
  ASSERT_FALSE(Radek.empty());
  // The helper ends its line with its process id, which differs on each run, so the comparison
  // stops after the last "|". The cp1250 fields are expected back in UTF-8.
  EXPECT_EQ(Radek.substr(0, Radek.rfind('|') + 1), "1001|ČÁST|PC1|Záloha ČÁST byla nečinná|");
  ASSERT_EQ(Zapisy.size(), 1u);  // the event log has it too

  // A command that cannot be started: one error line at once.
  Prikaz_Pri_Udalosti = "\"C:\\neexistuje\\nic.exe\"";
  Ohlasit_Udalost(Udalost(Udalost_Start_Selhal));
  auto Chyby = test::Precist(Adresar / "ERRORS.log");
  EXPECT_NE(Chyby.find(Utf8_Na_Cp1250("Příkaz při události 1009 se nepodařilo spustit: ")), std::string::npos)
      << Chyby;
  // One line in total also means that the successful command before it has logged no error so far.
  EXPECT_EQ(std::count(Chyby.begin(), Chyby.end(), '\n'), 1);

  // One that fails: its exit code, told by the watcher.
  TKonec Konec;
  std::string Duvod;
  ASSERT_TRUE(platforma::Spustit_Prikaz_Na_Pozadi("cmd.exe /c exit 3", {}, 60000, Konec.Zpetne(), Duvod))
      << Duvod;
  ASSERT_TRUE(Konec.Pockat());
  EXPECT_EQ(Cp1250_Na_Utf8(Konec.Proc), "skončil s kódem 3");
}

TEST_F(Udalosti_Windows, HangingCommandDoesNotDelayTheCallerAndIsEndedAtTheLimit) {
  const fs::path Pomocnik = Slozka_Testu() / "trivasto_windows_pomocnik.exe";
  const fs::path Vystup = Adresar / "visi.txt";
  TKonec Konec;
  std::string Duvod;
  ASSERT_TRUE(platforma::Spustit_Prikaz_Na_Pozadi(
      "\"" + Cp(Pomocnik) + "\" prostredi \"" + Cp(Vystup) + "\" spat", {}, 3000, Konec.Zpetne(), Duvod))
      << Duvod;
  const std::string Radek = test::Dockat_Obsahu(Vystup, 60);
  ASSERT_FALSE(Radek.empty());
  const DWORD Pid = static_cast<DWORD>(std::stoul(Radek.substr(Radek.rfind('|') + 1)));
  // Opened while the helper still runs: the handle keeps referring to this very process even if
  // its id is used again later. SYNCHRONIZE is all that the wait below needs.
  const HANDLE Proces = OpenProcess(SYNCHRONIZE, FALSE, Pid);
  ASSERT_NE(Proces, nullptr);
  {
    std::lock_guard<std::mutex> z(Konec.Zamek);
    EXPECT_FALSE(Konec.Hotovo);  // back with the caller while it runs
  }
  ASSERT_TRUE(Konec.Pockat());
  // The limit of 3000 ms given above appears in the reason as 3 s.
  EXPECT_EQ(Cp1250_Na_Utf8(Konec.Proc), "neskončil do 3 s, ukončen");
  // The report alone would not prove the end of the process; its handle becomes signalled only
  // when it has really ended.
  EXPECT_EQ(WaitForSingleObject(Proces, 10000), WAIT_OBJECT_0);
  CloseHandle(Proces);
}

TEST_F(Udalosti_Windows, UpdateToolTriesTheAlertPathWithTheCommandOfItsFoldersIni) {
  const fs::path Nastroj = Adresar / "Trivasto_aktualizace.exe";
  // The tool is copied so that the folder it reads Trivasto.ini from is the temporary one, where
  // the test controls whether the file exists and what it says.
  fs::copy_file(Slozka_Testu() / "Trivasto_aktualizace.exe", Nastroj);
  const fs::path Pomocnik = Slozka_Testu() / "trivasto_windows_pomocnik.exe";
  const fs::path Vystup = Adresar / "zkouska.txt";
  const std::string Pc = Velka_Pismena(Jmeno_Pocitace());
  // No command set: said, exit code 1.
  EXPECT_EQ(platforma::Spustit_A_Pockat(Cp(Nastroj), {Cp(Nastroj), "zkouska-udalosti"}, 90000), 1);
  // The value keeps its inner quotes once the outer pair is taken off as it is read.
  test::Zapsat(Adresar / "Trivasto.ini", "[" + Pc + " - TRIVASTO_HLIDAC.EXE]\r\n" +
                                             Utf8_Na_Cp1250("Příkaz při události") + "=\"\"" + Cp(Pomocnik) +
                                             "\" prostredi \"" + Cp(Vystup) + "\"\"\r\n");
  EXPECT_EQ(platforma::Spustit_A_Pockat(Cp(Nastroj), {Cp(Nastroj), "zkouska-udalosti"}, 90000), 0);
  // Read at once, without polling: exit code 0 has to mean that the command has already finished
  // and written its line.
  const std::string Radek = test::Precist(Vystup);
  EXPECT_EQ(Radek.substr(0, Radek.rfind('|') + 1),
            "1000|ZKOUSKA|" + Cp1250_Na_Utf8(Pc) + "|zkouška upozornění|")
      << Radek;
  // A command that fails: exit code 1.
  test::Zapsat(Adresar / "Trivasto.ini", "[" + Pc + " - TRIVASTO_HLIDAC.EXE]\r\n" +
                                             Utf8_Na_Cp1250("Příkaz při události") + "=cmd.exe /c exit 3\r\n");
  // The command's own code 3 is not passed on; the tool answers 1, as it does when no command is
  // set.
  EXPECT_EQ(platforma::Spustit_A_Pockat(Cp(Nastroj), {Cp(Nastroj), "zkouska-udalosti"}, 90000), 1);
}

}  // namespace
