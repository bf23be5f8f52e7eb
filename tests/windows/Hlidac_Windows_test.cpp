// The built Windows watchdog as a real process (under Wine with Xvfb in the test run)
// against the real control database: a program folder of its own with Trivasto.ini,
// Trivasto.dat, the client library and the stand-in backup application and copy tool,
// real ten-second checks. Its logs and Trivasto.ini are checked against the same bytes
// as the Linux program's.

#include <windows.h>
// after windows.h
#include <psapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Hlidac_Ocekavani.h"
#include "common/Nastroje.h"
#include "common/Pomocnik.h"
#include "common/Proces.h"
#include "sql/SQL_Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace fs = std::filesystem;

namespace {

namespace h = test::hlidac;

// Asked ten times a second: the conditions here query the server or Wine's display side.
// Generous limits: Wine starts a process in a second or two on a loaded machine.
bool Dockat(const std::function<bool()>& Podminka, int Sekund) {
  return test::Dockat(Podminka, Sekund, 100);
}

fs::path Z_U8(const std::string& Utf8) { return fs::path(std::u8string(Utf8.begin(), Utf8.end())); }
std::wstring W(const std::string& Utf8) { return Z_U8(Utf8).wstring(); }
std::string U8(const std::wstring& Text) {
  const std::u8string s = fs::path(Text).u8string();
  return std::string(s.begin(), s.end());
}

// A Windows process started by the test with a command line of the program's path and
// Parametry; ended with the test when it still runs.
class TProces {
 public:
  // In the folder Slozka; the test's own when empty.
  TProces(const fs::path& Program, const std::wstring& Parametry, const fs::path& Slozka = {}) {
    std::wstring Radek = L"\"" + Program.wstring() + L"\" " + Parametry;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(Program.wstring().c_str(), Radek.data(), nullptr, nullptr, FALSE, 0,
                        nullptr, Slozka.empty() ? nullptr : Slozka.c_str(), &si, &pi_))
      pi_ = {};
    if (pi_.hThread) CloseHandle(pi_.hThread);
  }
  ~TProces() {
    if (!pi_.hProcess) return;
    TerminateProcess(pi_.hProcess, 1);
    WaitForSingleObject(pi_.hProcess, 30000);
    CloseHandle(pi_.hProcess);
  }
  TProces(const TProces&) = delete;
  TProces& operator=(const TProces&) = delete;

  bool Bezi() const { return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }
  // True once the process has ended, at the latest after Sekund.
  bool Skoncil(int Sekund) const {
    return pi_.hProcess &&
           WaitForSingleObject(pi_.hProcess, static_cast<DWORD>(Sekund) * 1000) == WAIT_OBJECT_0;
  }
  DWORD Kod() const {
    DWORD Kod = 0;
    GetExitCodeProcess(pi_.hProcess, &Kod);
    return Kod;
  }
  DWORD Id() const { return pi_.dwProcessId; }

 private:
  PROCESS_INFORMATION pi_{};
};

std::wstring Titulek(HWND Okno) {
  wchar_t t[256] = {};
  GetWindowTextW(Okno, t, 256);
  return t;
}

// A window's handle, process, class and caption, for a message.
std::string Popis(HWND Okno) {
  DWORD Id = 0;
  GetWindowThreadProcessId(Okno, &Id);
  wchar_t Trida[256] = {};
  GetClassNameW(Okno, Trida, 256);
  return std::to_string(reinterpret_cast<uintptr_t>(Okno)) + " (process " + std::to_string(Id) +
         ", " + U8(Trida) + ", \"" + U8(Titulek(Okno)) + "\")";
}

// The visible top-level windows of a process with the given caption.
HWND Okno_Procesu(DWORD Id, const std::wstring& Hledany_Titulek) {
  struct THledani {
    DWORD Id;
    const std::wstring* Titulek;
    HWND Nalezeno;
  } Hledani{Id, &Hledany_Titulek, nullptr};
  EnumWindows(
      [](HWND Okno, LPARAM l) -> BOOL {
        auto& H = *reinterpret_cast<THledani*>(l);
        DWORD Id = 0;
        GetWindowThreadProcessId(Okno, &Id);
        if (Id != H.Id || !IsWindowVisible(Okno) || Titulek(Okno) != *H.Titulek) return TRUE;
        H.Nalezeno = Okno;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&Hledani));
  return Hledani.Nalezeno;
}

// The modules loaded in a process as Windows lists them, upper-cased; empty when the
// process cannot be asked.
std::vector<std::string> Moduly_Procesu(DWORD Id) {
  std::vector<std::string> Jmena;
  HANDLE Proces = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, Id);
  if (Proces == nullptr) return Jmena;
  std::vector<HMODULE> Moduly(1024);
  DWORD Bajtu = 0;
  const BOOL ok = K32EnumProcessModulesEx(Proces, Moduly.data(),
                                          static_cast<DWORD>(Moduly.size() * sizeof(HMODULE)), &Bajtu,
                                          LIST_MODULES_ALL);
  for (DWORD i = 0; ok && i < Bajtu / sizeof(HMODULE) && i < Moduly.size(); ++i) {
    wchar_t Jmeno[MAX_PATH] = {};
    if (K32GetModuleBaseNameW(Proces, Moduly[i], Jmeno, MAX_PATH) > 0)
      Jmena.push_back(Velka_Pismena(U8(Jmeno)));
  }
  CloseHandle(Proces);
  return Jmena;
}

bool Ma_Modul(const std::vector<std::string>& Moduly, const std::string& Jmeno) {
  return std::find(Moduly.begin(), Moduly.end(), Jmeno) != Moduly.end();
}

std::string Seznam(const std::vector<std::string>& Moduly) {
  std::string Vse;
  for (const auto& j : Moduly) Vse += j + " ";
  return Vse;
}

class Hlidac_Windows : public test::Databazovy_Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Databazovy_Test::SetUp());
    ASSERT_NO_FATAL_FAILURE(test::Nacist_Schema(Databaze));
    Pc = Velka_Pismena(Jmeno_Pocitace());
    // The program folder: the watchdog with the DLLs of the build beside it, and the
    // stand-in under the names of the backup application and the copy tool.
    const fs::path Bin = Z_U8(Cp1250_Na_Utf8(Adresar_Programu()));
    fs::copy_file(Bin / "Trivasto_hlidac.exe", Adresar / "Trivasto_hlidac.exe");
    for (const auto& Soubor : fs::directory_iterator(Bin))
      if (Soubor.path().extension() == ".dll") fs::copy_file(Soubor.path(), Adresar / Soubor.path().filename());
    fs::copy(Bin / "hlidac_knihovny", Adresar / "hlidac_knihovny", fs::copy_options::recursive);
    fs::copy_file(Bin / "trivasto_windows_zastupce.exe", Adresar / "Trivasto.exe");
    fs::copy_file(Bin / "trivasto_windows_zastupce.exe", Adresar / "RoboCopy.exe");
    Zapsat_Ini(1);
    test::Zapsat_Heslo(Adresar / "Trivasto.dat", test::kHeslo);
    // The stand-in started by a watchdog ends its run in this database.
    SetEnvironmentVariableW(L"TRIVASTO_TEST_DB", W(Databaze).c_str());
  }

  void Zapsat_Ini(int Limit) {
    test::Zapsat(Adresar / "Trivasto.ini", h::Ini_Pred_Behem(Pc, Databaze, Limit));
  }

  // A statement given in UTF-8.
  void Sql(const std::string& Dotaz) { test::Provest(Relace, Utf8_Na_Cp1250(Dotaz)); }

  // A job of another computer that backs up a share of this one, with a run record.
  void Vzdalena_Zaloha(const std::string& Zaloha, const std::string& Ukonceno,
                       const std::string& Posledni_Aktivita) {
    const std::string Share = "\\\\\\\\" + Cp1250_Na_Utf8(Pc) + "\\\\data";
    Sql("insert into trivasto (pc, data_name, data_host, zdroj) values (\"JINY\", \"" + Zaloha +
        "\", \"JINY\", \"" + Share + "\")");
    Sql("insert into trivasto_log (pc, data_name, ukonceno, posledni_aktivita) values (\"JINY\", "
        "\"" + Zaloha + "\", " + Ukonceno + ", " + Posledni_Aktivita + ")");
  }

  fs::path Log_Soubor(const std::string& Zaloha_Utf8, const char* Druh) const {
    return Adresar / "Log" / Z_U8(Cp1250_Na_Utf8(Pc)) / "TRIVASTO_HLIDAC.EXE" /
           Z_U8(Zaloha_Utf8 + Druh);
  }
  // The messages of a job's log (cp1250); none when there is no file.
  std::vector<std::string> Log(const std::string& Zaloha_Utf8, const char* Druh) const {
    std::error_code ec;
    const fs::path Soubor = Log_Soubor(Zaloha_Utf8, Druh);
    return fs::exists(Soubor, ec) ? h::Zpravy(test::Precist(Soubor)) : std::vector<std::string>{};
  }

  std::unique_ptr<TProces> Hlidac(const std::string& Zaloha_Utf8,
                                  const char* Program = "Trivasto_hlidac.exe",
                                  const fs::path& Slozka = {}) {
    return std::make_unique<TProces>(Adresar / Program, W(Zaloha_Utf8), Slozka);
  }

  // A hung backup of the job, started with the job's name, with its copy tool as its
  // child; the copy tool's id and a handle that sees its end.
  struct TZaseknuta {
    std::unique_ptr<TProces> Zaloha;
    DWORD Kopie = 0;
    HANDLE Konec_Kopie = nullptr;
    ~TZaseknuta() {
      if (Konec_Kopie) CloseHandle(Konec_Kopie);
    }
    bool Kopie_Bezi() const { return WaitForSingleObject(Konec_Kopie, 0) == WAIT_TIMEOUT; }
    bool Kopie_Skoncila(int Sekund) const {
      return WaitForSingleObject(Konec_Kopie, static_cast<DWORD>(Sekund) * 1000) == WAIT_OBJECT_0;
    }
  };
  // The job of this computer with a hung run of Z's ids (UTF-8 name).
  void Zaseknuty_Beh(const std::string& Zaloha, const TZaseknuta& Z) {
    const std::string Pc8 = Cp1250_Na_Utf8(Pc);
    Sql("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 + "\", \"" +
        Zaloha + "\", \"" + Pc8 + "\", \"C:\\\\data\")");
    Sql("insert into trivasto_log (pc, data_name, spusteno, id_procesu_trivasto, "
        "id_procesu_robocopy, posledni_aktivita) values (\"" + Pc8 + "\", \"" + Zaloha +
        "\", now(), " + std::to_string(Z.Zaloha->Id()) + ", " + std::to_string(Z.Kopie) +
        ", now() - interval 1 hour)");
  }
  void Zaseknuta_Zaloha(const std::string& Zaloha_Utf8, TZaseknuta& Z) {
    std::error_code ec;
    fs::remove(Adresar / "beh.txt", ec);
    test::Zapsat(Adresar / "cekat", "");
    Z.Zaloha = std::make_unique<TProces>(Adresar / "Trivasto.exe", W(Zaloha_Utf8));
    const std::string Beh = test::Dockat_Obsahu(Adresar / "beh.txt");
    ASSERT_FALSE(Beh.empty()) << "the stand-in did not start";
    Z.Kopie = static_cast<DWORD>(std::stoul(Beh.substr(Beh.find(' ') + 1)));
    ASSERT_EQ(std::stoul(Beh), Z.Zaloha->Id());
    Z.Konec_Kopie = OpenProcess(SYNCHRONIZE, FALSE, Z.Kopie);
    ASSERT_NE(Z.Konec_Kopie, nullptr);
  }

  test::Docasny_Adresar Adresar_;
  const fs::path& Adresar = Adresar_.Cesta();
  std::string Pc;  // this computer's name, cp1250
};

TEST_F(Hlidac_Windows, HungLocalBackupIsEndedByItsIdsAndStartedAgainUnderACzechName) {
  Zapsat_Ini(0);
  TZaseknuta Z;
  ASSERT_NO_FATAL_FAILURE(Zaseknuta_Zaloha("záloha", Z));
  const TProces& P1 = *Z.Zaloha;
  const DWORD P2 = Z.Kopie;
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);
  Sql("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 +
      "\", \"záloha\", \"" + Pc8 + "\", \"C:\\\\data\")");
  // Ids in text columns, with blanks and a fraction, read as the server reads them.
  Sql("alter table trivasto_log modify id_procesu_trivasto varchar(20), "
      "modify id_procesu_robocopy varchar(20)");
  Sql("insert into trivasto_log (pc, data_name, id_procesu_trivasto, id_procesu_robocopy, "
      "posledni_aktivita) values (\"" + Pc8 + "\", \"záloha\", \" " + std::to_string(P1.Id()) +
      "\", \"" + std::to_string(P2) + ".0 \", now())");

  // Started in System32, as the Task Scheduler starts a program.
  wchar_t System[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(System, MAX_PATH), 0u);
  const auto P = Hlidac("záloha", "Trivasto_hlidac.exe", System);
  ASSERT_TRUE(P->Skoncil(180)) << "still watching; OK log:\n"
                               << test::Precist(Log_Soubor("ZÁLOHA", "_OK.log"));
  EXPECT_EQ(P->Kod(), 0u);
  // Ended by their Windows process ids.
  EXPECT_TRUE(P1.Skoncil(30));
  EXPECT_TRUE(Z.Kopie_Skoncila(30));
  // Started again from the program's folder, the job name as one argument; that run
  // ended its record, which a later check saw.
  std::error_code ec;
  EXPECT_FALSE(fs::exists(Adresar / "chyba.txt", ec)) << test::Precist(Adresar / "chyba.txt");
  EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nZÁLOHA\n");
  // In the program's folder, not the watchdog's System32.
  EXPECT_EQ(test::Precist(Adresar / "slozka.txt"), U8(Adresar.wstring()));

  test::Provest(Relace, "select posledni_aktivita from trivasto_log");
  EXPECT_EQ(Log("ZÁLOHA", "_OK.log"),
            h::OK_Zaseknute_Zalohy(CZ("ZÁLOHA"), P1.Id(), P2, test::Hodnota(Relace, 0, 0)));
  EXPECT_FALSE(fs::exists(Log_Soubor("ZÁLOHA", "_ERRORS.log"), ec));
  EXPECT_EQ(test::Precist(Adresar / "Trivasto.ini"),
            h::Ini_Po_Behu(Pc, Databaze, 0, CZ("ZÁLOHA"), 0, 0));
}

TEST_F(Hlidac_Windows, RecoveredHangRunsTheCommandOfTheIniWithTheEventsFields) {
  TZaseknuta Z;
  ASSERT_NO_FATAL_FAILURE(Zaseknuta_Zaloha("data", Z));
  Zaseknuty_Beh("data", Z);
  const fs::path Pomocnik = Z_U8(Cp1250_Na_Utf8(Adresar_Programu())) / "trivasto_windows_pomocnik.exe";
  const fs::path Vystup = Adresar / "udalost.txt";
  // A line that begins and ends with a quote, inside the pair of quotes that an INI value
  // loses as it is read.
  test::Zapsat(Adresar / "Trivasto.ini",
               h::Ini_Pred_Behem(Pc, Databaze, 0) + CZ("Příkaz při události") + "=\"\"" +
                   Utf8_Na_Cp1250(U8(Pomocnik)) + "\" prostredi \"" + Utf8_Na_Cp1250(U8(Vystup)) +
                   "\"\"\r\n");

  const auto P = Hlidac("data");
  ASSERT_TRUE(P->Skoncil(180)) << "still watching; OK log:\n" << test::Precist(Log_Soubor("DATA", "_OK.log"));
  EXPECT_TRUE(Z.Kopie_Skoncila(30));
  // The event's ID, job, computer and text, then the command's own process id.
  const std::string Radek = test::Dockat_Obsahu(Vystup, 60);
  const std::string Zacatek = "1001|DATA|" + Cp1250_Na_Utf8(Pc) + "|Záloha DATA byla nečinná ";
  EXPECT_EQ(Radek.substr(0, Zacatek.size()), Zacatek) << Radek;
  EXPECT_TRUE(Log("DATA", "_ERRORS.log").empty()) << Cp1250_Na_Utf8(Log("DATA", "_ERRORS.log")[0]);
}

// An administrator copies the whole program folder into the family's folder, answering
// "replace" to everything: no file of the family changes, and the watchdog there, with no
// setting, passes the family's 32-bit client library by and does its work.
TEST_F(Hlidac_Windows, ProgramFolderCopiedOverAFamilysFolderKeepsItsFilesAndWatches) {
  const fs::path Bin = Z_U8(Cp1250_Na_Utf8(Adresar_Programu()));
  const fs::path Slozka_Programu = Bin.parent_path() / "Trivasto";
  ASSERT_TRUE(fs::exists(Slozka_Programu / "Trivasto_hlidac.exe"))
      << Slozka_Programu << ": the program folder is made by scripts/windows.sh";
  // The family's folder: what SetUp put there of the build goes; the family's 32-bit
  // client library and plugin come in, where the folder's earlier layout had its own.
  fs::remove(Adresar / "Trivasto_hlidac.exe");
  fs::remove_all(Adresar / "hlidac_knihovny");
  for (const auto& Soubor : fs::directory_iterator(Adresar))
    if (Soubor.path().extension() == ".dll") fs::remove(Soubor.path());
  fs::copy_file(Bin / "rodina32" / "libmysql.dll", Adresar / "libmysql.dll");
  fs::copy_file(Bin / "rodina32" / "caching_sha2_password.dll", Adresar / "caching_sha2_password.dll");
  fs::create_directories(Adresar / "plugin");
  fs::copy_file(Bin / "rodina32" / "caching_sha2_password.dll",
                Adresar / "plugin" / "caching_sha2_password.dll");
  Zapsat_Ini(0);
  std::vector<std::pair<fs::path, std::string>> Rodina;
  for (const auto& Soubor : fs::recursive_directory_iterator(Adresar))
    if (Soubor.is_regular_file()) Rodina.emplace_back(Soubor.path(), test::Precist(Soubor.path()));
  ASSERT_GE(Rodina.size(), 7u);

  fs::copy(Slozka_Programu, Adresar,
           fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const auto& [Soubor, Obsah] : Rodina)
    EXPECT_TRUE(test::Precist(Soubor) == Obsah) << Soubor << " was replaced";
  EXPECT_TRUE(fs::exists(Adresar / "hlidac_knihovny" / "libmariadb.dll"));

  // A hung local job: ended and started again, through the database, with no setting.
  TZaseknuta Z;
  ASSERT_NO_FATAL_FAILURE(Zaseknuta_Zaloha("rodina", Z));
  Zaseknuty_Beh("rodina", Z);
  const auto P = Hlidac("rodina");
  ASSERT_TRUE(P->Skoncil(180)) << "still watching; OK log:\n"
                               << test::Precist(Log_Soubor("RODINA", "_OK.log"));
  EXPECT_EQ(P->Kod(), 0u);
  EXPECT_TRUE(Z.Zaloha->Skoncil(30));
  EXPECT_TRUE(Z.Kopie_Skoncila(30));
  std::error_code ec;
  EXPECT_FALSE(fs::exists(Log_Soubor("RODINA", "_ERRORS.log"), ec))
      << test::Precist(Log_Soubor("RODINA", "_ERRORS.log"));
  EXPECT_FALSE(fs::exists(Adresar / "chyba.txt", ec)) << test::Precist(Adresar / "chyba.txt");
  EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nRODINA\n");
  const auto OK = Log("RODINA", "_OK.log");
  EXPECT_EQ(std::count(OK.begin(), OK.end(), CZ("Spouštím aplikaci Trivasto.exe / RODINA")), 1);
  // The watchdog wrote its window position into Trivasto.ini; nothing else of the
  // family changed.
  for (const auto& [Soubor, Obsah] : Rodina) {
    if (Soubor.filename() != "Trivasto.ini")
      EXPECT_TRUE(test::Precist(Soubor) == Obsah) << Soubor << " changed";
  }
}

TEST_F(Hlidac_Windows, RemoteJobEndsWithItsRunOrQuietlyWhenInactive) {
  Zapsat_Ini(0);
  Vzdalena_Zaloha("konec", "now()", "now()");
  Vzdalena_Zaloha("ticho", "\"0000-00-00 00:00:00\"", "now() - interval 1 hour");
  TProces P1(Adresar / "Trivasto.exe", L"cekat");
  Sql("update trivasto_log set id_procesu_trivasto = " + std::to_string(P1.Id()));

  const auto Konec = Hlidac("konec");
  const auto Ticho = Hlidac("ticho");
  ASSERT_TRUE(Konec->Skoncil(90));
  ASSERT_TRUE(Ticho->Skoncil(90));
  EXPECT_EQ(Konec->Kod(), 0u);
  EXPECT_EQ(Ticho->Kod(), 0u);
  EXPECT_TRUE(P1.Bezi());  // a remote job's processes are never touched
  EXPECT_EQ(Log("KONEC", "_OK.log"), h::OK_Ukoncene_Zalohy("KONEC"));
  EXPECT_EQ(Log("TICHO", "_OK.log"), h::OK_Start_A_Konec("TICHO"));
  EXPECT_TRUE(Log("KONEC", "_ERRORS.log").empty());
  EXPECT_TRUE(Log("TICHO", "_ERRORS.log").empty());
}

TEST_F(Hlidac_Windows, BackupWhoseAccessListRefusesTheEndGetsNoSecondBesideIt) {
  // As a process of another user or an elevated one refuses a normal watchdog.
  Zapsat_Ini(0);
  test::Zapsat(Adresar / "chranit", "");
  TZaseknuta Z;
  ASSERT_NO_FATAL_FAILURE(Zaseknuta_Zaloha("chranena", Z));
  Zaseknuty_Beh("chranena", Z);

  const auto P = Hlidac("chranena");
  ASSERT_TRUE(Dockat([&] { return Log("CHRANENA", "_ERRORS.log").size() >= 4; }, 120))
      << "OK log:\n" << test::Precist(Log_Soubor("CHRANENA", "_OK.log"));
  const auto Chyby = Log("CHRANENA", "_ERRORS.log");
  EXPECT_EQ(Chyby[0], CZ("Chyba ve funkci TerminateProcessByID č. 3..."));
  EXPECT_EQ(Chyby[1], CZ("Proces TRIVASTO.EXE (PID ") + std::to_string(Z.Zaloha->Id()) +
                          CZ(") zálohy CHRANENA nelze ukončit: přístup odepřen; zálohu znovu nespouštím..."));
  EXPECT_EQ(Chyby[3], CZ("Proces ROBOCOPY.EXE (PID ") + std::to_string(Z.Kopie) +
                          CZ(") zálohy CHRANENA nelze ukončit: přístup odepřen; zálohu znovu nespouštím..."));
  EXPECT_TRUE(Z.Zaloha->Bezi());
  EXPECT_TRUE(Z.Kopie_Bezi());
  const auto OK = Log("CHRANENA", "_OK.log");
  ASSERT_GE(OK.size(), 6u);
  EXPECT_EQ(OK[3], CZ("    -> ukončení aplikace Trivasto.exe: ERROR"));
  EXPECT_EQ(OK[5], CZ("    -> ukončení aplikace RoboCopy.exe: ERROR"));
  EXPECT_EQ(std::count(OK.begin(), OK.end(), CZ("Spouštím aplikaci Trivasto.exe / CHRANENA")), 0);
  std::error_code ec;
  EXPECT_FALSE(fs::exists(Adresar / "spusteno.txt", ec));
  EXPECT_TRUE(P->Bezi());  // the next check tries again
}

TEST_F(Hlidac_Windows, RecordsIdsOfAProcessThatCannotBeOpenedAndOfAnOrphanedCopyTool) {
  // The crashed run's backup id now belongs to a process the watchdog may not open (a
  // service's): the system still names it, and it is not Trivasto.exe. The run's copy
  // tool has lost its backup and still copies the job's folder: it is the run's without
  // its parent.
  Zapsat_Ini(0);
  const fs::path Bin = Z_U8(Cp1250_Na_Utf8(Adresar_Programu()));
  fs::copy_file(Bin / "trivasto_windows_pomocnik.exe", Adresar / "Sluzba.exe");
  const auto Sluzba = std::make_unique<TProces>(Adresar / "Sluzba.exe",
                                                L"zamknout \"" + (Adresar / "zamceno.txt").wstring() + L"\"");
  ASSERT_EQ(test::Dockat_Obsahu(Adresar / "zamceno.txt"), "zamceno");
  TZaseknuta Z;
  test::Zapsat(Adresar / "sirotek", "");
  ASSERT_NO_FATAL_FAILURE(Zaseknuta_Zaloha("osirela", Z));
  // Ended by the test should the watchdog leave it.
  const HANDLE Kopie = OpenProcess(PROCESS_TERMINATE, FALSE, Z.Kopie);
  ASSERT_NE(Kopie, nullptr);
  Sleep(2500);
  Z.Zaloha.reset();  // the backup application dies
  ASSERT_TRUE(Z.Kopie_Bezi());
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);
  Sql("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 + "\", \"osirela\", \"" +
      Pc8 + "\", \"C:\\\\data\")");
  Sql("insert into trivasto_log (pc, data_name, spusteno, id_procesu_trivasto, id_procesu_robocopy, "
      "posledni_aktivita) values (\"" + Pc8 + "\", \"osirela\", now(), " + std::to_string(Sluzba->Id()) +
      ", " + std::to_string(Z.Kopie) + ", now())");

  const auto P = Hlidac("osirela");
  ASSERT_TRUE(P->Skoncil(180)) << "still watching; OK log:\n"
                               << test::Precist(Log_Soubor("OSIRELA", "_OK.log"));
  EXPECT_TRUE(Z.Kopie_Skoncila(30));
  EXPECT_TRUE(Sluzba->Bezi());
  EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nOSIRELA\n");
  const auto OK = Log("OSIRELA", "_OK.log");
  ASSERT_GE(OK.size(), 7u);
  EXPECT_EQ(OK[2], CZ("    -> ukončení aplikace Trivasto.exe: PID = ") + std::to_string(Sluzba->Id()));
  EXPECT_EQ(OK[3], CZ("    -> ukončení aplikace Trivasto.exe: ERROR"));
  EXPECT_EQ(OK[5], CZ("    -> ukončení aplikace RoboCopy.exe: OK"));
  EXPECT_EQ(OK[6], CZ("Spouštím aplikaci Trivasto.exe / OSIRELA"));
  EXPECT_EQ(Log("OSIRELA", "_ERRORS.log"),
            (std::vector<std::string>{CZ("Chyba ve funkci TerminateProcessByID č. 3...")}));
  TerminateProcess(Kopie, 1);
  CloseHandle(Kopie);
}

TEST_F(Hlidac_Windows, StartedBackupThatHangsBeforeItsRecordIsEndedAndTheStartsAreBounded) {
  // Every record counts as hung (limit 0) and a hang gets two starts. Each backup started
  // again hangs before its own record: the first is the run until then, so at the next
  // check it is ended with its copy tool and the second started; at the check after, the
  // starts are used up: event 1010 once, nothing more started, the second left running.
  std::string Ini = h::Ini_Pred_Behem(Pc, Databaze, 0) + CZ("Počet pokusů") + "=2\r\n";
  test::Zapsat(Adresar / "Trivasto.ini", Ini);
  TZaseknuta Z;
  ASSERT_NO_FATAL_FAILURE(Zaseknuta_Zaloha("visici", Z));
  Zaseknuty_Beh("visici", Z);
  test::Zapsat(Adresar / "viset", "");
  const auto P = Hlidac("visici");
  auto Spustena = [&](const char* Kdy) {
    const std::string Visi = test::Dockat_Obsahu(Adresar / "visi.txt", 90);
    EXPECT_FALSE(Visi.empty()) << "the backup was not started " << Kdy;
    fs::remove(Adresar / "visi.txt");
    return Visi.empty() ? std::pair<DWORD, DWORD>{0, 0}
                        : std::pair<DWORD, DWORD>{static_cast<DWORD>(std::stoul(Visi)),
                                                  static_cast<DWORD>(std::stoul(Visi.substr(Visi.find(' ') + 1)))};
  };
  const auto [B1, K1] = Spustena("the first time");
  ASSERT_NE(B1, 0u);
  const HANDLE Prvni = OpenProcess(SYNCHRONIZE, FALSE, B1);
  const HANDLE Prvni_Kopie = OpenProcess(SYNCHRONIZE, FALSE, K1);
  ASSERT_NE(Prvni, nullptr);
  ASSERT_NE(Prvni_Kopie, nullptr);
  const auto [B2, K2] = Spustena("the second time");
  ASSERT_NE(B2, 0u);
  // The first and its copy tool were gone before the second was started.
  EXPECT_EQ(WaitForSingleObject(Prvni, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(Prvni_Kopie, 0), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(Prvni);
  CloseHandle(Prvni_Kopie);
  const HANDLE Druha = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, B2);
  ASSERT_NE(Druha, nullptr);
  const std::string Vzdano =
      CZ("Záloha VISICI byla spuštěna znovu 2krát a stále je nečinná; znovu ji již nespouštím...");
  EXPECT_TRUE(Dockat([&] { return !Log("VISICI", "_ERRORS.log").empty(); }, 60));
  EXPECT_EQ(Log("VISICI", "_ERRORS.log"), std::vector<std::string>{Vzdano});
  // Two checks later: still one line, no third start, the second backup left as it was.
  Sleep(25000);
  EXPECT_EQ(Log("VISICI", "_ERRORS.log"), std::vector<std::string>{Vzdano});
  const auto OK = Log("VISICI", "_OK.log");
  EXPECT_EQ(std::count(OK.begin(), OK.end(), CZ("Spouštím aplikaci Trivasto.exe / VISICI")), 2);
  EXPECT_EQ(std::count(OK.begin(), OK.end(),
                       CZ("Záloha VISICI spuštěna znovu, 2. pokus z 2 (TRIVASTO.EXE, PID ") +
                           std::to_string(B2) + ")..."),
            1);
  EXPECT_EQ(WaitForSingleObject(Druha, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_TRUE(P->Bezi());
  TerminateProcess(Druha, 1);
  CloseHandle(Druha);
}

TEST_F(Hlidac_Windows, RenamedWatchdogKeepsTheLimitAndRestartsAHangOnceThoughTheNewRecordTakes45s) {
  // Beside the old program under a name of its own, with no limit written yet: the
  // watchdog's limit of one minute leaves the restarted backup its time.
  fs::copy_file(Adresar / "Trivasto_hlidac.exe", Adresar / "Trivasto_hlidac64.exe");
  std::string Ini = h::Ini_Pred_Behem(Pc, Databaze, 0);
  Ini.erase(Ini.find("[" + Pc + " - TRIVASTO_HLIDAC.EXE]"));
  test::Zapsat(Adresar / "Trivasto.ini", Ini);
  test::Zapsat(Adresar / "pomalu", "");
  TZaseknuta Z;
  ASSERT_NO_FATAL_FAILURE(Zaseknuta_Zaloha("pomala", Z));
  Zaseknuty_Beh("pomala", Z);
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);

  const auto P = Hlidac("pomala", "Trivasto_hlidac64.exe");
  ASSERT_TRUE(P->Skoncil(240)) << "still watching";
  EXPECT_TRUE(Z.Zaloha->Skoncil(30));
  EXPECT_TRUE(Z.Kopie_Skoncila(30));
  std::error_code ec;
  EXPECT_FALSE(fs::exists(Adresar / "chyba.txt", ec)) << test::Precist(Adresar / "chyba.txt");
  EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nPOMALA\n");  // started once
  const std::string Po = test::Precist(Adresar / "Trivasto.ini");
  EXPECT_NE(Po.find("[" + Pc + " - TRIVASTO_HLIDAC.EXE]\r\n" + CZ("Doba nečinnosti") + "=1\r\n"),
            std::string::npos) << Po;
  const auto OK = h::Zpravy(test::Precist(Adresar / "Log" / Z_U8(Pc8) / "TRIVASTO_HLIDAC64.EXE" /
                                          "TRIVASTO_HLIDAC64.EXE_OK.log"));
  EXPECT_EQ(std::count(OK.begin(), OK.end(), CZ("Spouštím aplikaci Trivasto.exe / POMALA")), 1);
}

// A window of the test's own, made the foreground window.
class TPopredi {
 public:
  TPopredi() {
    Okno_ = CreateWindowExW(0, L"STATIC", L"trivasto test", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                            600, 600, 200, 80, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  }
  ~TPopredi() {
    if (Okno_) DestroyWindow(Okno_);
  }
  // Asked again until the system agrees (Wine's display side may still be busy).
  bool Do_Popredi() const {
    return Dockat(
        [this] {
          Zpracovat();
          SetForegroundWindow(Okno_);
          Zpracovat();
          return GetForegroundWindow() == Okno_;
        },
        60);
  }
  static void Zpracovat() {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  }

 private:
  HWND Okno_ = nullptr;
};

TEST_F(Hlidac_Windows, SecondCopyEndsAtOnceAndBringsTheVisibleFirstForwardAlsoFromTheTaskBar) {
  Zapsat_Ini(60);
  Vzdalena_Zaloha("dvakrat", "\"0000-00-00 00:00:00\"", "now() + interval 1 hour");
  const auto Prvni = Hlidac("dvakrat");
  // The first copy is watching once its lookup line stands in the log; a remote job's
  // window stays on the screen.
  const std::wstring Titulek_Okna = L"Trivasto: hlídač [DVAKRAT]";
  HWND Okno = nullptr;
  ASSERT_TRUE(Dockat([&] { return (Okno = Okno_Procesu(Prvni->Id(), Titulek_Okna)) != nullptr; }, 120));
  ASSERT_TRUE(Dockat([&] { return Log("DVAKRAT", "_OK.log").size() == 1; }, 60));
  TPopredi Jine_Okno;
  ASSERT_TRUE(Jine_Okno.Do_Popredi());

  const auto Druhy = Hlidac("dvakrat");
  ASSERT_TRUE(Druhy->Skoncil(60));
  EXPECT_EQ(Druhy->Kod(), 0u);
  EXPECT_TRUE(Dockat([&] { TPopredi::Zpracovat(); return GetForegroundWindow() == Okno; }, 30))
      << "foreground: " << Popis(GetForegroundWindow()) << "; the first copy's: " << Popis(Okno);

  // Minimised, the first copy is restored as well as raised.
  ShowWindow(Okno, SW_MINIMIZE);
  ASSERT_TRUE(Dockat([&] { TPopredi::Zpracovat(); return IsIconic(Okno) != FALSE; }, 30));
  ASSERT_TRUE(Jine_Okno.Do_Popredi());
  const auto Treti = Hlidac("dvakrat");
  ASSERT_TRUE(Treti->Skoncil(60));
  EXPECT_EQ(Treti->Kod(), 0u);
  EXPECT_TRUE(Dockat(
      [&] {
        TPopredi::Zpracovat();
        return !IsIconic(Okno) && GetForegroundWindow() == Okno;
      },
      30))
      << "iconic: " << IsIconic(Okno) << "; foreground: " << Popis(GetForegroundWindow());
  EXPECT_EQ(Log("DVAKRAT", "_OK.log"), std::vector<std::string>{h::Spustena("DVAKRAT")});
  EXPECT_TRUE(Log("DVAKRAT", "_ERRORS.log").empty());
  EXPECT_TRUE(Prvni->Bezi());
}

TEST_F(Hlidac_Windows, FailuresAtStartAndLookupAreLoggedAndEndTheProgram) {
  // No job of that name: the lookup's line, then the end two seconds later.
  const auto Nenalezena = Hlidac("nikde");
  ASSERT_TRUE(Nenalezena->Skoncil(60));
  EXPECT_EQ(Nenalezena->Kod(), 4u);
  const auto Chyby = Log("NIKDE", "_ERRORS.log");
  ASSERT_EQ(Chyby.size(), 1u);
  EXPECT_EQ(Chyby[0].rfind(h::Nenalezena(Databaze), 0), 0u) << Cp1250_Na_Utf8(Chyby[0]);
  EXPECT_EQ(Log("NIKDE", "_OK.log"), h::OK_Start_A_Konec("NIKDE"));

  // No database name: the error box shows and closes itself after 5 seconds. Its
  // buttons brought the common controls, which the watchdog loads for its first box.
  test::Zapsat(Adresar / "Trivasto.ini", "");
  const auto Start = std::chrono::steady_clock::now();
  const auto Bez_Db = Hlidac("bezdb");
  EXPECT_TRUE(Dockat([&] { return Okno_Procesu(Bez_Db->Id(), L"Chyba") != nullptr; }, 60))
      << "no error box of the program";
  const auto Moduly = Moduly_Procesu(Bez_Db->Id());
  EXPECT_TRUE(Ma_Modul(Moduly, "COMCTL32.DLL")) << Seznam(Moduly);
  ASSERT_TRUE(Bez_Db->Skoncil(60));
  EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(4900));
  EXPECT_EQ(Bez_Db->Kod(), 3u);
  EXPECT_EQ(Log("BEZDB", "_ERRORS.log"), std::vector<std::string>{h::Bez_Databaze()});
  EXPECT_TRUE(Log("BEZDB", "_OK.log").empty());
}

TEST_F(Hlidac_Windows, DatabaseElsewhereAwayAtTheStartIsWaitedForALimitThenTheStartFails) {
  // A control database on another computer that does not answer: tried about every ten
  // seconds for the limit (a minute at least), no local server looked for, then event
  // 1009 and exit code 3 for the Task Scheduler.
  std::string Ini = h::Ini_Pred_Behem(Pc, Databaze, 0);
  const std::string Host = "Host=" + test::kHost;
  ASSERT_NE(Ini.find(Host), std::string::npos);
  Ini.replace(Ini.find(Host), Host.size(), "Host=192.0.2.1\r\n" + CZ("Limit připojení") + "=1");
  test::Zapsat(Adresar / "Trivasto.ini", Ini);
  const auto Start = std::chrono::steady_clock::now();
  const auto P = Hlidac("daleko");
  ASSERT_TRUE(P->Skoncil(150));
  EXPECT_GE(std::chrono::steady_clock::now() - Start, std::chrono::milliseconds(60000 + 4900));
  EXPECT_EQ(P->Kod(), 3u);
  const auto Chyby = Log("DALEKO", "_ERRORS.log");
  ASSERT_EQ(Chyby.size(), 2u);
  const std::string Zacatek = CZ("Řídící databázi \"") + Databaze + CZ("\" se nepodařilo otevřít... (");
  EXPECT_EQ(Chyby[0].rfind(Zacatek, 0), 0u) << Cp1250_Na_Utf8(Chyby[0]);
  EXPECT_NE(Chyby[0].find(CZ("); zkouším to znovu do 60 s...")), std::string::npos) << Cp1250_Na_Utf8(Chyby[0]);
  EXPECT_EQ(Chyby[1].rfind(Zacatek, 0), 0u) << Cp1250_Na_Utf8(Chyby[1]);
  EXPECT_TRUE(Log("DALEKO", "_OK.log").empty());
}

TEST_F(Hlidac_Windows, StatusToolShowsTheRunningWatchdogAndNoneOnceItIsGone) {
  Zapsat_Ini(60);
  const fs::path Bin = Z_U8(Cp1250_Na_Utf8(Adresar_Programu()));
  fs::copy_file(Bin / "Trivasto_aktualizace.exe", Adresar / "Trivasto_aktualizace.exe");
  auto Stav = [&](std::string& Vystup) {
    const int Kod = test::Spustit_Program({U8((Adresar / "Trivasto_aktualizace.exe").wstring()), "stav"},
                                          Adresar, Adresar / "out.txt", Adresar / "err.txt", 120);
    Vystup = test::Precist(Adresar / "out.txt");
    std::erase(Vystup, '\r');
    return Kod;
  };
  Vzdalena_Zaloha("stav1", "\"0000-00-00 00:00:00\"", "now() + interval 1 hour");
  auto P = Hlidac("stav1");
  const fs::path Soubor = Adresar / "Log" / Z_U8(Cp1250_Na_Utf8(Pc)) / "TRIVASTO_HLIDAC.EXE" / "STAV1_stav.prom";
  ASSERT_TRUE(Dockat([&] { std::error_code ec; return fs::exists(Soubor, ec); }, 120));
  std::string Vystup;
  EXPECT_EQ(Stav(Vystup), 0);
  const std::string Zacatek = "STAV1: PID " + std::to_string(P->Id()) + ", vzdalena, poslední aktivita ";
  EXPECT_EQ(Vystup.rfind(Zacatek, 0), 0u) << Vystup;
  EXPECT_NE(Vystup.find(", limit 3600 s, procesy 0, 0, poslední kontrola 20"), std::string::npos) << Vystup;
  // Ended from outside, it leaves its file behind: not shown as running.
  P.reset();
  ASSERT_TRUE(fs::exists(Soubor));
  EXPECT_EQ(Stav(Vystup), 0);
  EXPECT_EQ(Vystup, "Žádný hlídač tu neběží.\n");
}

TEST_F(Hlidac_Windows, DryRunOfACheckJudgesTheRecordsProcessesAndEndsNothing) {
  const fs::path Bin = Z_U8(Cp1250_Na_Utf8(Adresar_Programu()));
  fs::copy_file(Bin / "Trivasto_aktualizace.exe", Adresar / "Trivasto_aktualizace.exe");
  TZaseknuta Z;
  ASSERT_NO_FATAL_FAILURE(Zaseknuta_Zaloha("nanecisto", Z));
  Zaseknuty_Beh("nanecisto", Z);
  const int Kod = test::Spustit_Program({U8((Adresar / "Trivasto_aktualizace.exe").wstring()), "kontrola", "nanecisto"},
                                        Adresar, Adresar / "out.txt", Adresar / "err.txt", 120);
  std::string Vystup = test::Precist(Adresar / "out.txt");
  std::erase(Vystup, '\r');
  EXPECT_EQ(Kod, 0) << Vystup << test::Precist(Adresar / "err.txt");
  const std::string P1 = std::to_string(Z.Zaloha->Id()), P2 = std::to_string(Z.Kopie);
  EXPECT_NE(Vystup.find("ROBOCOPY.EXE PID " + P2 + ": je procesem běhu: spustila ho záloha běhu\n"), std::string::npos)
      << Vystup;
  EXPECT_NE(Vystup.find("Hlídač by teď: ukončil by TRIVASTO.EXE PID " + P1 + ", ROBOCOPY.EXE PID " + P2 +
                        " a spustil zálohu znovu (1. pokus z 3).\n"),
            std::string::npos)
      << Vystup;
  EXPECT_TRUE(Z.Zaloha->Bezi());
  EXPECT_TRUE(Z.Kopie_Bezi());
  std::error_code ec;
  EXPECT_FALSE(fs::exists(Adresar / "spusteno.txt", ec));
}

TEST_F(Hlidac_Windows, RenamedCopyForAWatchedJobEndsAtOnceWithoutALine) {
  // Its log folder is made as for any program of the family; no line goes into it.
  Zapsat_Ini(60);
  Vzdalena_Zaloha("jednou", "\"0000-00-00 00:00:00\"", "now() + interval 1 hour");
  const auto Prvni = Hlidac("jednou");
  ASSERT_TRUE(Dockat([&] { return Log("JEDNOU", "_OK.log").size() == 1; }, 120));
  fs::copy_file(Adresar / "Trivasto_hlidac.exe", Adresar / "Trivasto_hlidac64.exe");
  const auto Druhy = Hlidac("jednou", "Trivasto_hlidac64.exe");
  ASSERT_TRUE(Druhy->Skoncil(60));
  EXPECT_EQ(Druhy->Kod(), 0u);
  std::error_code ec;
  EXPECT_FALSE(fs::exists(Adresar / "Log" / Z_U8(Cp1250_Na_Utf8(Pc)) / "TRIVASTO_HLIDAC64.EXE" / "JEDNOU_OK.log", ec));
  EXPECT_FALSE(fs::exists(Adresar / "Log" / Z_U8(Cp1250_Na_Utf8(Pc)) / "TRIVASTO_HLIDAC64.EXE" / "JEDNOU_ERRORS.log", ec));
  EXPECT_EQ(Log("JEDNOU", "_OK.log").size(), 1u);
  EXPECT_TRUE(Prvni->Bezi());
}

// TLS required of the control database, whose server speaks none: the program ends at
// start with the client library's reason in the error log; the setting stays as written.
TEST_F(Hlidac_Windows, TlsRequiredOfAServerWithoutItEndsTheProgramWithTheLibrarysReason) {
  std::string Ini = h::Ini_Pred_Behem(Pc, Databaze, 1);
  const std::string Db = "\r\nDatabase=" + Databaze + "\r\n";
  ASSERT_NE(Ini.find(Db), std::string::npos);
  Ini.insert(Ini.find(Db) + Db.size(), "TLS=1\r\n");
  test::Zapsat(Adresar / "Trivasto.ini", Ini);
  const auto Tls = Hlidac("tls");
  ASSERT_TRUE(Tls->Skoncil(90));
  EXPECT_EQ(Tls->Kod(), 3u);  // not waited for: waiting does not give the server TLS
  // The last line is the opening's; before it the lookup of a local server may have
  // written its own.
  const auto Chyby = Log("TLS", "_ERRORS.log");
  ASSERT_FALSE(Chyby.empty());
  const std::string Zacatek =
      CZ("Řídící databázi \"") + Databaze + CZ("\" se nepodařilo otevřít... (");
  EXPECT_EQ(Chyby.back().rfind(Zacatek, 0), 0u) << Cp1250_Na_Utf8(Chyby.back());
  EXPECT_NE(Chyby.back().find("SSL is required"), std::string::npos) << Cp1250_Na_Utf8(Chyby.back());
  EXPECT_TRUE(Log("TLS", "_OK.log").empty());
  const std::string Po = test::Precist(Adresar / "Trivasto.ini");
  EXPECT_NE(Po.find(Db + "TLS=1\r\n"), std::string::npos) << Po;
  EXPECT_EQ(Po.find("TLS CA"), std::string::npos) << Po;
}

TEST_F(Hlidac_Windows, ConnectionTurnedAwayFailsChecksWithOneLineAndTheWatchGoesOn) {
  // The watchdog logs in as a user the server admits once. While the test holds that one
  // connection, every check is turned away (1226): one error line for all of them, no local
  // server looked for, nothing ended. Once it is free the next check reads, says how many
  // checks failed and why, and the run's end ends the watchdog as always.
  test::Zapsat(Adresar / "Trivasto.ini", h::Ini_Pred_Behem(Pc, Databaze, 60, test::kHost, "trivasto_jeden"));
  Vzdalena_Zaloha("spojeni", "\"0000-00-00 00:00:00\"", "now() + interval 1 hour");
  const auto P = Hlidac("spojeni");
  ASSERT_TRUE(Dockat([&] { return Log("SPOJENI", "_OK.log").size() == 1; }, 120));
  // Taken between two checks: the watchdog holds it only while it reads.
  TSQL Drzi;
  std::string Chyba;
  ASSERT_TRUE(Dockat(
      [&] {
        return SQL_Otevrit(Drzi, test::kHost, "trivasto_jeden", test::kHeslo, Databaze, test::kPort, Chyba) == 0;
      },
      30))
      << Chyba;
  ASSERT_TRUE(Dockat([&] { return !Log("SPOJENI", "_ERRORS.log").empty(); }, 30));
  std::this_thread::sleep_for(std::chrono::seconds(12));  // a check or two more turned away
  SQL_Zavrit(Drzi);
  ASSERT_TRUE(Dockat([&] { return Log("SPOJENI", "_OK.log").size() == 2; }, 30));
  Sql("update trivasto_log set ukonceno = now()");
  ASSERT_TRUE(P->Skoncil(90));
  EXPECT_EQ(P->Kod(), 0u);
  const auto Chyby = Log("SPOJENI", "_ERRORS.log");
  ASSERT_EQ(Chyby.size(), 1u);
  EXPECT_EQ(Chyby[0].rfind(CZ("Chyba při čtení řídící databáze (záloha SPOJENI)... SQL dotaz: "), 0), 0u) << Chyby[0];
  auto OK = Log("SPOJENI", "_OK.log");
  ASSERT_GE(OK.size(), 2u);
  const std::string Opet = OK[1];
  OK.erase(OK.begin() + 1);
  EXPECT_EQ(OK, h::OK_Ukoncene_Zalohy("SPOJENI"));
  EXPECT_EQ(Opet.rfind(CZ("Řídící databázi opět čtu (záloha SPOJENI)... (nezdařené kontroly: "), 0), 0u) << Opet;
  EXPECT_NE(Opet.find("max_user_connections"), std::string::npos) << Opet;
}

}  // namespace

TEST_F(Hlidac_Windows, FailedStartIsAnErrorLineWithTheWindowsPathAndReason) {
  // The backup application is missing from the program folder; the hung record has no ids.
  fs::remove(Adresar / "Trivasto.exe");
  Zapsat_Ini(0);
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);
  Sql("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 +
      "\", \"nestartuje\", \"" + Pc8 + "\", \"C:\\\\data\")");
  Sql("insert into trivasto_log (pc, data_name, posledni_aktivita) values (\"" + Pc8 +
      "\", \"nestartuje\", now())");

  const auto P = Hlidac("nestartuje");
  ASSERT_TRUE(Dockat([&] { return !Log("NESTARTUJE", "_ERRORS.log").empty(); }, 120));
  // The program's own path, joined with Windows' separator, and Windows' text of the reason.
  const auto Chyby = Log("NESTARTUJE", "_ERRORS.log");
  const std::string Zacatek =
      CZ("Aplikaci TRIVASTO.EXE / NESTARTUJE se nepodařilo spustit... (") +
      Utf8_Na_Cp1250(U8((Adresar / "Trivasto.exe").wstring())) + ": ";
  EXPECT_EQ(Chyby[0].rfind(Zacatek, 0), 0u) << Chyby[0];
  EXPECT_GT(Chyby[0].size(), Zacatek.size() + 1) << "no reason given: " << Chyby[0];
  EXPECT_EQ(Chyby[0].back(), ')') << Chyby[0];
  EXPECT_TRUE(P->Bezi());
}

// Between its checks the watchdog holds the client library of the database and nothing it
// does not use: neither DLL of the update (it never updates itself, though both lie in
// its folder), no TLS library while its connection runs without TLS, no common controls
// while it shows no box, nothing of the shell.
TEST_F(Hlidac_Windows, WatchingWatchdogHoldsNoLibraryItDoesNotUse) {
  Zapsat_Ini(60);
  Vzdalena_Zaloha("pamet", "\"0000-00-00 00:00:00\"", "now() + interval 1 hour");
  ASSERT_TRUE(fs::exists(Adresar / "hlidac_knihovny" / "libcurl.dll"));
  ASSERT_TRUE(fs::exists(Adresar / "hlidac_knihovny" / "libsodium-23.dll"));
  const auto P = Hlidac("pamet");
  ASSERT_TRUE(Dockat([&] { return Log("PAMET", "_OK.log").size() == 1; }, 120));
  Sleep(2000);  // past its first check
  ASSERT_TRUE(P->Bezi());

  const auto Moduly = Moduly_Procesu(P->Id());
  ASSERT_TRUE(Ma_Modul(Moduly, "LIBMARIADB.DLL")) << Seznam(Moduly);
  for (const char* Jmeno : {"LIBCURL.DLL", "LIBSODIUM-23.DLL", "SECUR32.DLL", "CRYPT32.DLL",
                            "BCRYPT.DLL", "COMCTL32.DLL", "SHELL32.DLL", "SHLWAPI.DLL"})
    EXPECT_FALSE(Ma_Modul(Moduly, Jmeno)) << Jmeno << " in " << Seznam(Moduly);
}

TEST_F(Hlidac_Windows, RunTableLockedLongerThanTheLimitEndsNothingAndTheHangIsRecoveredAfter) {
  // A dump of the control database holds a lock of the run table: the backup's writes
  // would wait, so its record standing still says nothing of it for as long as it lasts.
  TZaseknuta Z;
  ASSERT_NO_FATAL_FAILURE(Zaseknuta_Zaloha("zamek", Z));
  Zaseknuty_Beh("zamek", Z);
  TSQL Zamek;
  ASSERT_NO_FATAL_FAILURE(test::Otevrit(Zamek, Databaze));
  test::Provest(Zamek, "lock tables trivasto_log read");
  const auto P = Hlidac("zamek");
  std::this_thread::sleep_for(std::chrono::seconds(80));
  EXPECT_TRUE(Z.Zaloha->Bezi());
  EXPECT_TRUE(Z.Kopie_Bezi());
  const auto Chyby = Log("ZAMEK", "_ERRORS.log");
  ASSERT_EQ(Chyby.size(), 1u);
  EXPECT_NE(Chyby[0].find(CZ(" nemusí vidět zápisy zálohy ZAMEK (tabulka běhů je zamčena (FLUSH TABLES WITH "
                             "READ LOCK, LOCK TABLES): zápisy čekají); podle něj nic neukončuji...")),
            std::string::npos)
      << Cp1250_Na_Utf8(Chyby[0]);

  // The lock is gone and the run really hangs: recovered a limit later, the end of the
  // state said once.
  test::Provest(Zamek, "unlock tables");
  ASSERT_TRUE(Z.Zaloha->Skoncil(120)) << Cp1250_Na_Utf8(test::Precist(Log_Soubor("ZAMEK", "_OK.log")));
  EXPECT_TRUE(Z.Kopie_Skoncila(30));
  ASSERT_TRUE(P->Skoncil(60));
  const auto Prubeh = Log("ZAMEK", "_OK.log");
  EXPECT_EQ(std::count_if(Prubeh.begin(), Prubeh.end(), [](const std::string& R) {
              return R.rfind(CZ("Záznam zálohy ZAMEK opět čtu ze serveru, který vidí její zápisy ("), 0) == 0;
            }),
            1);
  EXPECT_EQ(Log("ZAMEK", "_ERRORS.log").size(), 1u);
  SQL_Zavrit(Zamek);
}

TEST_F(Hlidac_Windows, HungBackupUnderAnotherSpellingIsEndedWithItsUnnamedCopyToolAndStartedOnce) {
  // The job is "Záloha"; the control database finds it under "ZALOHA" too. The hung
  // backup runs as "Záloha" and has not written its copy tool's id yet.
  TZaseknuta Z;
  ASSERT_NO_FATAL_FAILURE(Zaseknuta_Zaloha("Záloha", Z));
  const std::string Pc8 = Cp1250_Na_Utf8(Pc);
  Sql("insert into trivasto (pc, data_name, data_host, zdroj) values (\"" + Pc8 + "\", \"Záloha\", \"" + Pc8 +
      "\", \"C:\\\\data\")");
  Sql("insert into trivasto_log (pc, data_name, spusteno, id_procesu_trivasto, id_procesu_robocopy, "
      "posledni_aktivita) values (\"" + Pc8 + "\", \"Záloha\", now(), " + std::to_string(Z.Zaloha->Id()) +
      ", 0, now() - interval 1 hour)");
  Zapsat_Ini(0);
  const auto P = Hlidac("ZALOHA");
  ASSERT_TRUE(P->Skoncil(180)) << Cp1250_Na_Utf8(test::Precist(Log_Soubor("ZALOHA", "_OK.log")));
  EXPECT_TRUE(Z.Zaloha->Skoncil(30));
  EXPECT_TRUE(Z.Kopie_Skoncila(30));
  EXPECT_EQ(test::Precist(Adresar / "spusteno.txt"), "1\nZALOHA\n");
}
