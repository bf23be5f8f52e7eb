// The Windows platform against the real system (under Wine in the test run): named
// events across two processes, ending a process by a checked id, the command line and
// show flag of a started program, the running copy's window, Czech file names, the log
// files' sharing rule, the loader's search, system queries and the version code.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "common/Pomocnik.h"
#include "windows/Reg_Windows.h"
#include "log/Logovani.h"
#include "platform/Knihovna.h"
#include "platform/Log_Soubor.h"
#include "platform/Platforma.h"
#include "platform/Pomocne_Windows.h"
#include "platform/Soubory_Aktualizace.h"
#include "util/Kopie_souboru.h"
#include "util/Podadresar.h"
#include "util/Procesy.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace fs = std::filesystem;

namespace {

// Asked twenty times a second, as these conditions end processes and look for windows.
bool Dockat(const std::function<bool()>& Podminka, int Sekund = 60) {
  return test::Dockat(Podminka, Sekund, 50);
}

fs::path Slozka_Testu() { return fs::path(Cp1250_Na_Utf8(Adresar_Programu())); }
fs::path Pomocnik() { return Slozka_Testu() / "trivasto_windows_pomocnik.exe"; }

std::string U8(const fs::path& p) {
  const std::u8string s = p.u8string();
  return std::string(s.begin(), s.end());
}
fs::path Z_U8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }
std::wstring W(const std::string& Utf8) { return Z_U8(Utf8).wstring(); }
std::string Cp(const fs::path& p) { return Utf8_Na_Cp1250(U8(p)); }

// A started helper, ended with the test.
struct TProces {
  PROCESS_INFORMATION pi{};
  explicit TProces(const std::wstring& Program, const std::wstring& Parametry) {
    std::wstring radek = L"\"" + Program + L"\" " + Parametry;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    if (!CreateProcessW(Program.c_str(), radek.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi))
      pi = {};
  }
  ~TProces() {
    if (!pi.hProcess) return;
    TerminateProcess(pi.hProcess, 0);
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
  }
  bool Bezi() const { return pi.hProcess && WaitForSingleObject(pi.hProcess, 0) == WAIT_TIMEOUT; }
};

// reg.exe with UTF-16 arguments.
bool Reg(const std::wstring& Argumenty) { return test::Spustit_Reg(Cp(fs::path(Argumenty))) == 0; }

std::string Obsah(const fs::path& Soubor) {
  std::error_code ec;
  return fs::exists(Soubor, ec) ? test::Precist(Soubor) : std::string();
}

}  // namespace

TEST(Instance_Windows, NamedEventIsTakenAcrossProcessesUntilItsHolderEnds) {
  test::Docasny_Adresar d;
  const std::string jmeno = "trivasto_test_" + std::to_string(GetCurrentProcessId()) + "_ZÁLOHA";
  {
    TProces drzitel(Pomocnik().wstring(), L"drzet \"" + W(jmeno) + L"\" \"" +
                                              (d / "stav").wstring() + L"\"");
    ASSERT_TRUE(drzitel.pi.hProcess);
    ASSERT_TRUE(Dockat([&] { return !Obsah(d / "stav").empty(); }));
    EXPECT_EQ(Obsah(d / "stav"), "zabrano");
    EXPECT_EQ(platforma::Zabrat_Instanci(Utf8_Na_Cp1250(jmeno)), platforma::Vysledek_Zabrani::Obsazeno);
    // No window of that class: still a running copy.
    EXPECT_TRUE(Aplikace_Uz_Bezi(Utf8_Na_Cp1250(jmeno), "TForm1_chybi", "nic"));
    // A second helper meets the name taken.
    TProces druhy(Pomocnik().wstring(), L"drzet \"" + W(jmeno) + L"\" \"" +
                                            (d / "stav2").wstring() + L"\"");
    ASSERT_TRUE(Dockat([&] { return !Obsah(d / "stav2").empty(); }));
    EXPECT_EQ(Obsah(d / "stav2"), "obsazeno");
  }
  // The holder has ended, however it ended: the name is free again and stays ours,
  // so a second attempt of this process meets it taken.
  ASSERT_TRUE(Dockat([&] { return !Aplikace_Uz_Bezi(Utf8_Na_Cp1250(jmeno), "", ""); }));
  EXPECT_TRUE(Aplikace_Uz_Bezi(Utf8_Na_Cp1250(jmeno), "", ""));
}

TEST(Instance_Windows, HiddenWindowOfTheRunningCopyGetsWmUser) {
  test::Docasny_Adresar d;
  const std::string titulek = "Hlídač " + std::to_string(GetCurrentProcessId());
  // The first window of a fresh Wine prefix brings up Wine's display side, which may
  // refuse a window while it starts: a helper that could not make its window (exit code
  // 3 or 4) is started again.
  std::unique_ptr<TProces> okno;
  std::string kody;
  for (int pokus = 0; pokus < 5; ++pokus) {
    okno = std::make_unique<TProces>(Pomocnik().wstring(), L"okno TForm1_test \"" + W(titulek) +
                                                               L"\" \"" + (d / "zaznam").wstring() +
                                                               L"\"");
    if (Dockat([&] { return Obsah(d / "zaznam").find("pripraveno") == 0 || !okno->Bezi(); }, 120) &&
        Obsah(d / "zaznam").find("pripraveno") == 0)
      break;
    DWORD kod = 0;
    if (okno->pi.hProcess) GetExitCodeProcess(okno->pi.hProcess, &kod);
    kody += std::to_string(kod) + " ";
  }
  ASSERT_EQ(Obsah(d / "zaznam").find("pripraveno"), 0u) << "helper exit codes: " << kody;
  // Wine's display side may still be starting for this process (seen on a busy machine
  // as a minute-long wait): the window must be visible to us before the request is made.
  ASSERT_TRUE(Dockat([&] { return FindWindowW(L"TForm1_test", W(titulek).c_str()) != nullptr; },
                     120))
      << "the helper's window cannot be found from here";
  const std::string jmeno = "trivasto_okno_" + std::to_string(GetCurrentProcessId());
  ASSERT_EQ(platforma::Zabrat_Instanci(Utf8_Na_Cp1250(jmeno)), platforma::Vysledek_Zabrani::Zabrano);
  EXPECT_TRUE(Aplikace_Uz_Bezi(Utf8_Na_Cp1250(jmeno), "TForm1_test", Utf8_Na_Cp1250(titulek)));
  EXPECT_TRUE(Dockat([&] { return Obsah(d / "zaznam") == "pripraveno\nWM_USER\n"; }))
      << Obsah(d / "zaznam");
  // A caption that differs finds no window: nothing more is sent.
  EXPECT_TRUE(Aplikace_Uz_Bezi(Utf8_Na_Cp1250(jmeno), "TForm1_test", "jiný titulek"));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(Obsah(d / "zaznam"), "pripraveno\nWM_USER\n");
}

TEST(Procesy_Windows, EndsOnlyTheExpectedProgramByItsId) {
  test::Docasny_Adresar d;
  const fs::path trivasto = d / "Trivasto.exe";
  fs::copy_file(Pomocnik(), trivasto);
  int64_t pid = 0;
  ASSERT_TRUE(Spustit_Program(Cp(trivasto), "spat", false, pid));
  ASSERT_GT(pid, 0);
  const HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
  ASSERT_TRUE(h);
  // Another program's name: left alone.
  EXPECT_EQ(Ukoncit_Proces(pid, "ROBOCOPY.EXE"), 3);
  EXPECT_EQ(WaitForSingleObject(h, 500), static_cast<DWORD>(WAIT_TIMEOUT));
  // Its own name in any letter case: ended.
  EXPECT_EQ(Ukoncit_Proces(pid, "trivasto.EXE"), 0);
  EXPECT_EQ(WaitForSingleObject(h, 30000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(h);
  // Gone, or never there.
  EXPECT_TRUE(Dockat([&] { return Ukoncit_Proces(pid, "TRIVASTO.EXE") == 3; }));
  EXPECT_EQ(Ukoncit_Proces(0, "TRIVASTO.EXE"), 3);
  EXPECT_EQ(Ukoncit_Proces(-5, "TRIVASTO.EXE"), 3);
  EXPECT_EQ(Ukoncit_Proces(0x7ffffff0, "TRIVASTO.EXE"), 3);
}

TEST(Procesy_Windows, StartedProgramGetsTheCommandLineAsItStandsAndTheShowFlag) {
  test::Docasny_Adresar d;
  const fs::path program = d / "Program s mezerou.exe";
  fs::copy_file(Pomocnik(), program);
  struct TPripad {
    bool Zobrazit;
    std::string Ocekavane_Okno;
  };
  for (const TPripad& p : {TPripad{true, "1 1"}, TPripad{false, "1 0"}}) {
    const fs::path vystup = d / (p.Zobrazit ? "zobrazit.txt" : "skryt.txt");
    // A Czech job name with a blank arrives whole and unchanged.
    const std::string parametry = "radek \"" + U8(vystup) + "\"";
    int64_t pid = 0;
    ASSERT_TRUE(Spustit_Program(Cp(program), Utf8_Na_Cp1250(parametry), p.Zobrazit, pid));
    EXPECT_GT(pid, 0);
    ASSERT_TRUE(Dockat([&] { return !Obsah(vystup).empty(); }));
    EXPECT_EQ(Obsah(vystup), "\"" + U8(program) + "\" " + parametry + "\n" +
                                 p.Ocekavane_Okno + "\n");
  }
  int64_t pid = 7;
  EXPECT_FALSE(Spustit_Program(Cp(d / "chybi.exe"), "", true, pid));
  EXPECT_EQ(pid, 0);
}

TEST(Soubory_Windows, CzechNamesReachTheDiskAsUtf16AndLogLinesStayCp1250) {
  test::Docasny_Adresar d;
  // The program's own path form: backslashes, cp1250.
  const std::string slozka = Cp(d.Cesta()) + Utf8_Na_Cp1250("\\Log\\PC1\\TRIVASTO_HLIDAC.EXE");
  const std::string soubor = slozka + Utf8_Na_Cp1250("\\ZÁLOHA_OK.log");
  TLog log;
  Log_Nastavit(log, soubor, 1000000);
  Log_Zapsat(log, CZ("Spouštím časovač..."));
  EXPECT_TRUE(Adresar_Existuje(slozka));
  WIN32_FIND_DATAW nalez{};
  const HANDLE h = FindFirstFileW((d.Cesta() / "Log" / "PC1" / "TRIVASTO_HLIDAC.EXE" / "*.log").c_str(),
                                  &nalez);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(std::wstring(nalez.cFileName), L"Z\u00c1LOHA_OK.log");
  FindClose(h);
  const std::string radek =
      Obsah(d.Cesta() / "Log" / "PC1" / "TRIVASTO_HLIDAC.EXE" / Z_U8("ZÁLOHA_OK.log"));
  ASSERT_GT(radek.size(), 25u);
  EXPECT_EQ(radek.substr(25), Utf8_Na_Cp1250("Spouštím časovač...") + "\r\n");
  // The listing gives the name back in cp1250.
  std::vector<platforma::TPolozka_Adresare> polozky;
  ASSERT_TRUE(platforma::Cist_Adresar(slozka, polozky));
  ASSERT_EQ(polozky.size(), 1u);
  EXPECT_EQ(polozky[0].Nazev, Utf8_Na_Cp1250("ZÁLOHA_OK.log"));
  EXPECT_FALSE(polozky[0].Adresar);
  EXPECT_EQ(Velikost_Souboru(soubor), static_cast<int64_t>(radek.size()));
}

TEST(Soubory_Windows, PathsWithDriveLettersAndBackslashes) {
  test::Docasny_Adresar d;
  const std::string zaklad = Cp(d.Cesta());
  ASSERT_EQ(zaklad[1], ':');  // a drive path, as Windows gives it
  // Only the first level exists; the drive counts as existing.
  EXPECT_EQ(Vytvorit_Podadresar(zaklad + "\\a\\b\\c\\\\"), 0);
  EXPECT_TRUE(fs::is_directory(d.Cesta() / "a" / "b" / "c"));
  EXPECT_EQ(Vytvorit_Podadresar(zaklad + "\\a\\b\\c"), 0);
  // A file in the middle of the path.
  test::Zapsat(d / "soubor", "x");
  EXPECT_EQ(Vytvorit_Podadresar(zaklad + "\\soubor\\x"), 2);
  EXPECT_EQ(Vytvorit_Podadresar("\\\\\\"), 1);
  EXPECT_TRUE(Adresar_Existuje(zaklad.substr(0, 2)));  // "C:"
  EXPECT_EQ(Velikost_Souboru(zaklad + "\\a"), -1);     // a directory is no file
  EXPECT_EQ(Velikost_Souboru(zaklad + "\\soubor"), 1);
  EXPECT_EQ(Velikost_Souboru(zaklad + "\\chybi\\x"), -1);
  // Path pieces split at the backslash.
  EXPECT_EQ(Jmeno_Souboru("C:\\x\\a.exe"), "a.exe");
  EXPECT_EQ(Adresar_Souboru("C:\\x\\a.exe"), "C:\\x");
  EXPECT_EQ(Pripona_Souboru("C:\\x\\a.exe"), "exe");
  EXPECT_EQ(Pripona_Souboru("C:\\x.y\\a"), "");
  EXPECT_EQ(Zmenit_Priponu("C:\\x\\a.b.c", "d"), "C:\\x\\a.b.d");
  EXPECT_EQ(Zmenit_Priponu("C:\\x.y\\a", ".d"), "C:\\x.y\\a.d");
  EXPECT_EQ(Odstranit_Koncova_Lomitka("C:\\x\\\\"), "C:\\x");
  EXPECT_EQ(Odstranit_Koncova_Lomitka("\\\\"), "");
}

TEST(Soubory_Windows, LogHeldForWritingMayBeReadButNotWritten) {
  test::Docasny_Adresar d;
  const std::string soubor = Cp(d / "X_OK.log");
  const int fd = Log_Otevrit_Pro_Zapis(soubor);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(Log_Otevrit_Pro_Zapis(soubor), -1);  // a second writer loses its line
  const HANDLE ctenar = CreateFileW((d / "X_OK.log").c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                    nullptr);
  EXPECT_NE(ctenar, INVALID_HANDLE_VALUE);
  if (ctenar != INVALID_HANDLE_VALUE) CloseHandle(ctenar);
  Log_Zavrit_Soubor(fd);
  const int znovu = Log_Otevrit_Pro_Zapis(soubor);
  EXPECT_GE(znovu, 0);
  Log_Zavrit_Soubor(znovu);
  // A directory under the name is no log.
  fs::create_directory(d / "adresar.log");
  EXPECT_EQ(Log_Otevrit_Pro_Zapis(Cp(d / "adresar.log")), -1);
  // Renaming never overwrites.
  test::Zapsat(d / "X_OK.000", "stary");
  EXPECT_EQ(Log_Prejmenovat_Bez_Prepsani(soubor, Cp(d / "X_OK.000")), 1);
  EXPECT_EQ(Log_Prejmenovat_Bez_Prepsani(soubor, Cp(d / "X_OK.001")), 0);
  EXPECT_EQ(test::Precist(d / "X_OK.000"), "stary");
}

TEST(Knihovna_Windows, BareNameIsNotLookedForInTheCurrentDirectory) {
  test::Docasny_Adresar d;
  const fs::path klient = Slozka_Testu() / "hlidac_knihovny" / "libmariadb.dll";
  fs::copy_file(klient, d / "trivasto_podvrh.dll");
  const fs::path puvodni = fs::current_path();
  fs::current_path(d.Cesta());
  void* podvrh = platforma::Knihovna_Nacist("trivasto_podvrh.dll");
  fs::current_path(puvodni);
  EXPECT_EQ(podvrh, nullptr);
  // The program's folder, and a full path, are where libraries come from.
  const fs::path vedle = Slozka_Testu() / "trivasto_vedle_programu.dll";
  fs::copy_file(klient, vedle, fs::copy_options::overwrite_existing);
  void* vychozi = platforma::Knihovna_Nacist("trivasto_vedle_programu.dll");
  ASSERT_NE(vychozi, nullptr);
  EXPECT_NE(platforma::Knihovna_Symbol(vychozi, "mysql_init"), nullptr);
  EXPECT_EQ(platforma::Knihovna_Symbol(vychozi, "mysql_neni"), nullptr);
  // Once the client library is loaded, its own loads by bare name (the authentication
  // plugin a server asks for) keep out of the current directory as well.
  fs::current_path(d.Cesta());
  const HMODULE plugin = LoadLibraryW(L"trivasto_podvrh.dll");
  fs::current_path(puvodni);
  EXPECT_EQ(plugin, nullptr);
  if (plugin) FreeLibrary(plugin);
  void* cesta = platforma::Knihovna_Nacist(Cp(d / "trivasto_podvrh.dll"));
  EXPECT_NE(cesta, nullptr);
  platforma::Knihovna_Uvolnit(cesta);
  platforma::Knihovna_Uvolnit(vychozi);
  std::error_code ec;
  fs::remove(vedle, ec);
  EXPECT_EQ(platforma::Knihovna_Nacist(Cp(d / "chybi.dll")), nullptr);
}

TEST(System_Windows, NamesAndFoldersComeFromWindows) {
  wchar_t buf[MAX_PATH];
  DWORD n = MAX_COMPUTERNAME_LENGTH + 1;
  ASSERT_TRUE(GetComputerNameW(buf, &n));
  const std::string pocitac = Jmeno_Pocitace();
  EXPECT_FALSE(pocitac.empty());
  EXPECT_LE(pocitac.size(), 15u);
  EXPECT_EQ(platforma::Siroky_Text(pocitac), std::wstring(buf, n));
  EXPECT_FALSE(Jmeno_Uzivatele().empty());

  ASSERT_GT(GetWindowsDirectoryW(buf, MAX_PATH), 0u);
  EXPECT_EQ(Adresar_Windows(), Odstranit_Koncova_Lomitka(Utf8_Na_Cp1250(U8(fs::path(buf)))));
  const std::string temp = Adresar_Temp();
  ASSERT_FALSE(temp.empty());
  EXPECT_NE(temp.back(), '\\');
  EXPECT_TRUE(Adresar_Existuje(temp));
  EXPECT_EQ(Rozvinout_SystemRoot("x%systemroot%\\Temp"), Adresar_Windows() + "\\Temp");

  const std::string ip = IP_Adresa_Pocitace();
  int a, b, c, e;
  char konec;
  EXPECT_EQ(sscanf(ip.c_str(), "%d.%d.%d.%d%c", &a, &b, &c, &e, &konec), 4) << ip;
}

TEST(System_Windows, RegistryTextValuesUnderTheLocalMachine) {
  const std::wstring klic = L"HKLM\\SYSTEM\\CurrentControlSet\\Services\\TrivastoTest" +
                            std::to_wstring(GetCurrentProcessId());
  const std::string klic_cp = Utf8_Na_Cp1250("\\SYSTEM\\CurrentControlSet\\Services\\TrivastoTest" +
                                             std::to_string(GetCurrentProcessId()));
  // A service's command line: quoted program path, options, the service name.
  const std::wstring prikaz = L"\"C:/Program Files/MySQL/bin/mysqld\" --defaults-file=\"C:\\My\\my.ini\" MySQL";
  ASSERT_TRUE(Reg(L"add \"" + klic + L"\" /v ImagePath /t REG_EXPAND_SZ /d \"" +
                  [&] {
                    std::wstring e;
                    for (wchar_t c : prikaz) {
                      if (c == L'"') e += L'\\';
                      e += c;
                    }
                    return e;
                  }() + L"\" /f"));
  ASSERT_TRUE(Reg(L"add \"" + klic + L"\" /v Cislo /t REG_DWORD /d 5 /f"));
  ASSERT_TRUE(Reg(L"add \"" + klic + L"\" /v Prazdna /t REG_SZ /d \"\" /f"));
  std::string hodnota;
  EXPECT_TRUE(platforma::Hodnota_Registru(klic_cp, "ImagePath", hodnota));
  EXPECT_EQ(platforma::Siroky_Text(hodnota), prikaz);
  EXPECT_TRUE(platforma::Hodnota_Registru(klic_cp, "Prazdna", hodnota));
  EXPECT_EQ(hodnota, "");
  EXPECT_FALSE(platforma::Hodnota_Registru(klic_cp, "Cislo", hodnota));  // not a text
  EXPECT_FALSE(platforma::Hodnota_Registru(klic_cp, "Chybi", hodnota));
  EXPECT_FALSE(platforma::Hodnota_Registru(klic_cp + "\\Chybi", "ImagePath", hodnota));
  Reg(L"delete \"" + klic + L"\" /f");
}

TEST(System_Windows, VersionCodeFollowsTheVersionWindowsReports) {
  // Wine reports to a program the Windows version set for its file name under
  // HKCU\Software\Wine\AppDefaults; each case runs the helper under its own name.
  struct TPripad {
    const wchar_t* Wine;
    std::string Vysledek;
  };
  const TPripad pripady[] = {
      {L"win7", "10\nWINDOWS 7\n"},
      {L"win10", "13\nWINDOWS 10\n"},
  };
  test::Docasny_Adresar d;
  for (const TPripad& p : pripady) {
    const std::wstring exe = L"trivasto_verze_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                             p.Wine + L".exe";
    const std::wstring klic = L"HKCU\\Software\\Wine\\AppDefaults\\" + exe;
    ASSERT_TRUE(Reg(L"add \"" + klic + L"\" /v Version /t REG_SZ /d " + p.Wine + L" /f"));
    fs::copy_file(Pomocnik(), d.Cesta() / exe);
    const fs::path vystup = d.Cesta() / (exe + L".txt");
    {
      TProces verze((d.Cesta() / exe).wstring(), L"verze \"" + vystup.wstring() + L"\"");
      ASSERT_TRUE(verze.pi.hProcess);
      EXPECT_TRUE(Dockat([&] { return !Obsah(vystup).empty(); }));
    }
    EXPECT_EQ(Obsah(vystup), p.Vysledek) << U8(fs::path(exe));
    Reg(L"delete \"" + klic + L"\" /f");
  }
  // This program's own code is real: the name belongs to the code.
  EXPECT_EQ(Verze_Windows(), Verze_Windows(Kod_Verze_Windows()));
  EXPECT_NE(Kod_Verze_Windows(), 0);
}
