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

#include <aclapi.h>
#include <sddl.h>

#include <algorithm>
#include <atomic>
#include <sstream>

#include "common/Pomocnik.h"
#include "common/Proces.h"
#include "update/Odkazy.h"
#include "windows/Reg_Windows.h"
#include "log/Logovani.h"
#include "platform/Knihovna.h"
#include "platform/Log_Soubor.h"
#include "platform/Platforma.h"
#include "platform/Pomocne_Windows.h"
#include "platform/Soubor_Obsah.h"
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

// Names in a folder, sorted.
std::vector<std::string> Jmena(const fs::path& Slozka) {
  std::vector<std::string> jmena;
  for (const auto& p : fs::directory_iterator(Slozka)) jmena.push_back(U8(p.path().filename()));
  std::sort(jmena.begin(), jmena.end());
  return jmena;
}

// A system call of the platform replaced for the life of the object.
template <class T>
class Nahradit_Volani {
 public:
  Nahradit_Volani(T& Volani, T Nahrada) : volani_(Volani), puvodni_(Volani) { Volani = Nahrada; }
  ~Nahradit_Volani() { volani_ = puvodni_; }
  Nahradit_Volani(const Nahradit_Volani&) = delete;
  Nahradit_Volani& operator=(const Nahradit_Volani&) = delete;

 private:
  T& volani_;
  T puvodni_;
};

// The access list of a file in the system's text form.
std::wstring Pristup(const fs::path& Soubor) {
  DWORD delka = 0;
  GetFileSecurityW(Soubor.c_str(), DACL_SECURITY_INFORMATION, nullptr, 0, &delka);
  std::string buf(delka, '\0');
  wchar_t* text = nullptr;
  if (delka == 0 ||
      !GetFileSecurityW(Soubor.c_str(), DACL_SECURITY_INFORMATION, buf.data(), delka, &delka) ||
      !ConvertSecurityDescriptorToStringSecurityDescriptorW(buf.data(), SDDL_REVISION_1,
                                                            DACL_SECURITY_INFORMATION, &text, nullptr))
    return {};
  std::wstring vysledek = text;
  LocalFree(text);
  return vysledek;
}

// This process's user as a SID text.
std::wstring Uzivatel() {
  HANDLE token = nullptr;
  OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
  DWORD delka = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &delka);
  std::string buf(delka, '\0');
  wchar_t* sid = nullptr;
  std::wstring vysledek;
  if (GetTokenInformation(token, TokenUser, buf.data(), delka, &delka) &&
      ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buf.data())->User.Sid, &sid)) {
    vysledek = sid;
    LocalFree(sid);
  }
  CloseHandle(token);
  return vysledek;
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

TEST(Instance_Windows, HiddenWindowOfTheRunningCopyGetsTheRequestAndStaysInTheBackground) {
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
  EXPECT_TRUE(Dockat([&] { return Obsah(d / "zaznam") == "pripraveno\nPOZADAVEK\n"; }))
      << Obsah(d / "zaznam");
  // The asking copy never activates the window itself: a hidden one stays out of the
  // foreground (what it shows is the running copy's own choice).
  const HWND skryte = FindWindowW(L"TForm1_test", W(titulek).c_str());
  EXPECT_NE(GetForegroundWindow(), skryte);
  EXPECT_FALSE(IsWindowVisible(skryte));
  // A caption that differs finds no window: nothing more is sent.
  EXPECT_TRUE(Aplikace_Uz_Bezi(Utf8_Na_Cp1250(jmeno), "TForm1_test", "jiný titulek"));
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(Obsah(d / "zaznam"), "pripraveno\nPOZADAVEK\n");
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

TEST(Procesy_Windows, ProcessThatCannotBeOpenedIsStillNamedAndItsParameterCountsAsUnread) {
  // As a service's process, or another session's, refuses a normal user: only its name
  // in the list of processes is to be had.
  test::Docasny_Adresar d;
  const fs::path trivasto = d / "Trivasto.exe";
  fs::copy_file(Pomocnik(), trivasto);
  std::vector<PROCESS_INFORMATION> spustene;
  auto Spustit = [&](const std::wstring& Parametry) {
    std::wstring radek = L"\"" + trivasto.wstring() + L"\" " + Parametry;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    EXPECT_TRUE(CreateProcessW(trivasto.wstring().c_str(), radek.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &si, &pi));
    CloseHandle(pi.hThread);
    spustene.push_back(pi);  // its handle of the start may still end it
    return static_cast<int64_t>(pi.dwProcessId);
  };
  const int64_t zamceny = Spustit(L"zamknout \"" + (d / "zamceno.txt").wstring() + L"\"");
  ASSERT_TRUE(Dockat([&] { return Obsah(d / "zamceno.txt") == "zamceno"; }));
  platforma::TProces p;
  EXPECT_EQ(platforma::Otevrit_Proces(zamceny, p), 4);
  EXPECT_EQ(Velka_Pismena(p.Jmeno), "TRIVASTO.EXE");
  EXPECT_EQ(p.Drzeni, -1);

  // A backup of another job with a parameter that cannot be read may be this one's; one
  // whose parameter names the job counts first.
  platforma::TProces nalez;
  EXPECT_EQ(Bezici_Zaloha("TRIVASTO.EXE", "DATA", nalez), 2);
  EXPECT_EQ(nalez.Pid, zamceny);
  const int64_t citelny = Spustit(L"spat");
  ASSERT_TRUE(Dockat([&] {
    platforma::TProces q;
    return platforma::Otevrit_Proces(citelny, q) == 0 && q.Argumenty.size() == 2;
  }));
  EXPECT_EQ(Bezici_Zaloha("TRIVASTO.EXE", "Spat", nalez), 1);
  EXPECT_EQ(nalez.Pid, citelny);
  EXPECT_EQ(Bezici_Zaloha("ROBOCOPY.EXE", "SPAT", nalez), 0);
  for (const PROCESS_INFORMATION& pi : spustene) {
    TerminateProcess(pi.hProcess, 1);
    WaitForSingleObject(pi.hProcess, 30000);
    CloseHandle(pi.hProcess);
  }
}

// The program splits command lines itself, so the shell's libraries stay out of it: the
// same words as the system's CommandLineToArgvW (loaded here from shell32) for the lines
// where the rules bite.
TEST(Procesy_Windows, CommandLinesSplitAsTheShellSplitsThem) {
  HMODULE shell32 = LoadLibraryW(L"shell32.dll");
  ASSERT_NE(shell32, nullptr);
  using TRozdelit = LPWSTR*(WINAPI*)(LPCWSTR, int*);
  const auto Rozdelit = reinterpret_cast<TRozdelit>(
      reinterpret_cast<void*>(GetProcAddress(shell32, "CommandLineToArgvW")));
  ASSERT_NE(Rozdelit, nullptr);
  const wchar_t* const Radky[] = {
      L"prog", L"prog a b", L"  prog  a\tb  ", L"\"C:\\Program Files\\x.exe\" job",
      L"\"C:\\a b\\x.exe\"job c", L"C:\\a\\x\"y.exe\" z", L"\"\" a", L"prog \"\"",
      L"prog \"\" \"\"", L"prog \"Czech zálohá\" druhá", L"prog a\\\\b c\\",
      L"prog \"a\\\\\" b", L"prog \"a\\\\\\\" b\"", L"prog \\\"x\\\"", L"prog \"a\"\"b c\"",
      L"prog \"\"\"a\"\"\" b", L"prog \"\"\"\"\"\"", L"prog a\"b c\"d e", L"prog \"unclosed arg",
      L"prog \\\\\\\"\"\" x", L"prog \"a\\\"\"\" b",
  };
  for (const wchar_t* Radek : Radky) {
    SCOPED_TRACE(U8(Radek));
    int n = 0;
    LPWSTR* w = Rozdelit(Radek, &n);
    ASSERT_NE(w, nullptr);
    const std::vector<std::wstring> Systemova(w, w + n);
    LocalFree(w);
    EXPECT_EQ(platforma::Slova_Prikazoveho_Radku(Radek), Systemova);
  }
  // The empty line: the program's own file, as the system gives it.
  int n = 0;
  LPWSTR* w = Rozdelit(L"", &n);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(platforma::Slova_Prikazoveho_Radku(L""), std::vector<std::wstring>(w, w + n));
  LocalFree(w);
  FreeLibrary(shell32);
}

extern "C" BOOL WINAPI PathRemoveFileSpecA(LPSTR Cesta);  // cmake/shlwapi_cesta.c

// The client library calls shlwapi for one function, which its Windows build carries
// itself: the same results as shlwapi's for paths of every kind of root.
TEST(Knihovna_Windows, FolderOfAPathAsShlwapiGivesIt) {
  HMODULE shlwapi = LoadLibraryW(L"shlwapi.dll");
  ASSERT_NE(shlwapi, nullptr);
  using TOdebrat = BOOL(WINAPI*)(LPSTR);
  const auto Systemova = reinterpret_cast<TOdebrat>(
      reinterpret_cast<void*>(GetProcAddress(shlwapi, "PathRemoveFileSpecA")));
  ASSERT_NE(Systemova, nullptr);
  for (const char* Cesta :
       {"C:\\dir\\prog.exe", "C:\\prog.exe", "C:\\", "C:", "C:prog.exe", "\\\\srv\\share\\prog.exe",
        "\\\\srv\\share", "\\\\srv", "\\prog.exe", "\\", "prog.exe", "a\\b\\", "",
        "Z:\\tmp\\x y\\p.exe", "C:\\a\\b/c.exe"}) {
    SCOPED_TRACE(Cesta);
    std::string Nase(Cesta), Jeho(Cesta);
    Nase.resize(MAX_PATH);
    Jeho.resize(MAX_PATH);
    EXPECT_EQ(PathRemoveFileSpecA(Nase.data()), Systemova(Jeho.data()));
    EXPECT_STREQ(Nase.c_str(), Jeho.c_str());
  }
  FreeLibrary(shlwapi);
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
    const std::string radky = "\"" + U8(program) + "\" " + parametry + "\n" + p.Ocekavane_Okno + "\n";
    EXPECT_EQ(Obsah(vystup).substr(0, radky.size()), radky);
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

namespace {
std::vector<std::pair<std::wstring, DWORD>> g_nactene;  // what LoadLibraryExW was asked for
HMODULE WINAPI Nacist_Zaznamenat(LPCWSTR Jmeno, HANDLE Soubor, DWORD Priznaky) {
  g_nactene.emplace_back(Jmeno, Priznaky);
  return ::LoadLibraryExW(Jmeno, Soubor, Priznaky);
}
}  // namespace

// A library loaded by its path has its folder searched first for what it imports, so a
// DLL of Windows that is no KnownDLL (crypt32, bcrypt for libcurl) planted beside it would
// be taken. Every such DLL it imports is loaded from the system folder first. Wine takes
// its built-in DLLs whatever lies where, so the order of the loads is what is checked;
// the library then loads beside the planted files.
TEST(Knihovna_Windows, SystemDllsALibraryImportsComeFromTheSystemFolderFirst) {
  test::Docasny_Adresar d;
  const fs::path curl = fs::path(Cp1250_Na_Utf8(Adresar_Programu())) / platforma::Slozka_Knihoven / "libcurl.dll";
  fs::copy_file(curl, d / "libcurl.dll");
  for (const char* n : {"crypt32.dll", "bcrypt.dll"})
    fs::copy_file(fs::path(Cp1250_Na_Utf8(Adresar_Programu())) / "libwinpthread-1.dll", d / n);
  g_nactene.clear();
  void* k = nullptr;
  {
    Nahradit_Volani<decltype(platforma::Volani_Windows.LoadLibraryExW)> r(platforma::Volani_Windows.LoadLibraryExW,
                                                                          &Nacist_Zaznamenat);
    k = platforma::Knihovna_Nacist(Cp(d / "libcurl.dll"));
  }
  ASSERT_NE(k, nullptr);
  auto poradi = [](const std::wstring& Jmeno) {
    for (size_t i = 0; i < g_nactene.size(); ++i) {
      std::wstring n = g_nactene[i].first;
      std::transform(n.begin(), n.end(), n.begin(), ::towlower);
      if (n == Jmeno && g_nactene[i].second == LOAD_LIBRARY_SEARCH_SYSTEM32) return static_cast<int>(i);
    }
    return -1;
  };
  ASSERT_FALSE(g_nactene.empty());
  const int knihovna = static_cast<int>(g_nactene.size()) - 1;
  EXPECT_EQ(g_nactene.back().first, platforma::Siroka_Cesta(Cp(d / "libcurl.dll")));
  for (const wchar_t* n : {L"crypt32.dll", L"bcrypt.dll", L"ws2_32.dll"}) {
    const int i = poradi(n);
    EXPECT_GE(i, 0) << U8(fs::path(n));
    EXPECT_LT(i, knihovna) << U8(fs::path(n));
  }
  // What was loaded under those names is the system's.
  wchar_t system[MAX_PATH], soubor[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  ASSERT_GT(GetModuleFileNameW(GetModuleHandleW(L"bcrypt.dll"), soubor, MAX_PATH), 0u);
  EXPECT_EQ(_wcsnicmp(soubor, system, wcslen(system)), 0) << U8(fs::path(soubor));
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

// ---- what only Windows makes fail, through the platform's table of system calls ----

namespace {

// How ReplaceFileW stops half-way on Windows (an antivirus or the search indexer holding
// a file), as its documentation describes each error; and a fresh file held so long that
// it cannot be moved in at all.
struct TPorucha_Nahrazeni {
  const char* Popis;
  DWORD Chyba;
  bool Stary_Presunut;  // the old file already moved to the backup name
  bool Novy_Drzen;      // the fresh file cannot be moved afterwards either
};
const TPorucha_Nahrazeni* g_porucha = nullptr;

BOOL WINAPI Replace_Selze(LPCWSTR Cil, LPCWSTR, LPCWSTR Zaloha, DWORD, LPVOID, LPVOID) {
  if (g_porucha->Stary_Presunut && (Zaloha == nullptr || !MoveFileW(Cil, Zaloha))) {
    SetLastError(ERROR_GEN_FAILURE);  // without a backup name the old content would be lost
    return FALSE;
  }
  SetLastError(g_porucha->Chyba);
  return FALSE;
}

BOOL WINAPI Move_Drzeny(LPCWSTR Z, LPCWSTR Na, DWORD Priznaky) {
  // The fresh copy is the one whose name ends in ".tmp" (the update's own starts ".kopie_").
  const std::wstring z = Z;
  const bool novy = (z.size() > 4 && z.compare(z.size() - 4, 4, L".tmp") == 0) ||
                    z.find(L"\\.kopie_") != std::wstring::npos;
  if (g_porucha->Novy_Drzen && novy && z.find(L".old") == std::wstring::npos) {
    SetLastError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  return ::MoveFileExW(Z, Na, Priznaky);
}

}  // namespace

TEST(Soubory_Windows, ReplacedFileEndsWithItsOldOrNewContentWhereverReplaceFileStops) {
  const TPorucha_Nahrazeni poruchy[] = {
      {"1175 nothing moved", ERROR_UNABLE_TO_REMOVE_REPLACED, false, false},
      {"1176 nothing moved (backup name given)", ERROR_UNABLE_TO_MOVE_REPLACEMENT, false, false},
      {"1176 old file moved away", ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, false},
      {"1177 old file moved away", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true, false},
      {"1177 and the fresh file held", ERROR_UNABLE_TO_MOVE_REPLACEMENT_2, true, true},
  };
  auto& volani = platforma::Volani_Windows;
  Nahradit_Volani<decltype(volani.ReplaceFileW)> r(volani.ReplaceFileW, &Replace_Selze);
  Nahradit_Volani<decltype(volani.MoveFileExW)> m(volani.MoveFileExW, &Move_Drzeny);
  for (const TPorucha_Nahrazeni& p : poruchy) {
    SCOPED_TRACE(p.Popis);
    g_porucha = &p;
    test::Docasny_Adresar d;
    // Both writers that replace files: the settings and the update's files.
    test::Zapsat(d / "Trivasto.ini", "[A]\r\nx=stary\r\n");
    EXPECT_TRUE(Upravit_Obsah_Souboru(Cp(d / "Trivasto.ini"), 1 << 20,
                                      [](const std::string&, std::string& Nove) {
                                        Nove = "[A]\r\nx=novy\r\n";
                                        return TUprava::Zapsat;
                                      }));
    EXPECT_EQ(Obsah(d / "Trivasto.ini"), "[A]\r\nx=novy\r\n");
    test::Zapsat(d / "ftp.ini", "stary");
    EXPECT_TRUE(platforma::Zapsat_Soubor_Nahradou(Cp(d / "ftp.ini"), "novy", 0600));
    EXPECT_EQ(Obsah(d / "ftp.ini"), "novy");
    // No backup or temporary file is left beside them.
    EXPECT_EQ(Jmena(d.Cesta()), (std::vector<std::string>{"Trivasto.ini", "ftp.ini"}));
  }
}

namespace {
std::vector<std::wstring> g_nahrazene;  // files ReplaceFileW was asked to replace
BOOL WINAPI Replace_Zaznamenat(LPCWSTR Cil, LPCWSTR Nahrada, LPCWSTR Zaloha, DWORD Priznaky,
                               LPVOID a, LPVOID b) {
  g_nahrazene.push_back(Cil);
  return ::ReplaceFileW(Cil, Nahrada, Zaloha, Priznaky, a, b);
}
}  // namespace

// An existing file is replaced by ReplaceFileW, which keeps its access list on Windows: a
// restricted ftp.ini stays restricted. Wine keeps access lists of files only where its
// file system takes extended attributes; the list is compared where it does, and the
// use of ReplaceFileW is seen through the table of system calls everywhere.
TEST(Soubory_Windows, ReplacedFileKeepsItsAccessList) {
  test::Docasny_Adresar d;
  const std::wstring jen_ja = L"D:P(A;;FA;;;" + Uzivatel() + L")";
  PSECURITY_DESCRIPTOR sd = nullptr;
  ASSERT_TRUE(ConvertStringSecurityDescriptorToSecurityDescriptorW(jen_ja.c_str(), SDDL_REVISION_1,
                                                                   &sd, nullptr));
  for (const char* jmeno : {"ftp.ini", "Trivasto.ini"}) {
    test::Zapsat(d / jmeno, "stary");
    SetFileSecurityW((d / jmeno).c_str(), DACL_SECURITY_INFORMATION, sd);
  }
  LocalFree(sd);
  const std::wstring pred = Pristup(d / "ftp.ini");
  const bool drzi_seznam = pred.find(L"D:P") != std::wstring::npos;
  g_nahrazene.clear();
  Nahradit_Volani<decltype(platforma::Volani_Windows.ReplaceFileW)> r(
      platforma::Volani_Windows.ReplaceFileW, &Replace_Zaznamenat);
  ASSERT_TRUE(platforma::Zapsat_Soubor_Nahradou(Cp(d / "ftp.ini"), "novy", 0600));
  EXPECT_EQ(Obsah(d / "ftp.ini"), "novy");
  test::Zapsat(d / "zdroj.ini", "kopie");
  ASSERT_TRUE(platforma::Kopirovat_Soubor(Cp(d / "zdroj.ini"), Cp(d / "ftp.ini")));
  EXPECT_EQ(Obsah(d / "ftp.ini"), "kopie");
  ASSERT_TRUE(Upravit_Obsah_Souboru(Cp(d / "Trivasto.ini"), 1 << 20,
                                    [](const std::string&, std::string& Nove) {
                                      Nove = "novy";
                                      return TUprava::Zapsat;
                                    }));
  EXPECT_EQ(Obsah(d / "Trivasto.ini"), "novy");
  // A file that did not exist is simply put in place.
  ASSERT_TRUE(platforma::Zapsat_Soubor_Nahradou(Cp(d / "novy.ini"), "novy", 0600));
  const std::wstring ftp = platforma::Siroka_Cesta(Cp(d / "ftp.ini"));
  EXPECT_EQ(g_nahrazene, (std::vector<std::wstring>{ftp, ftp, platforma::Siroka_Cesta(Cp(d / "Trivasto.ini"))}));
  if (!drzi_seznam) GTEST_SKIP() << "this file system keeps no access lists: " << U8(fs::path(pred));
  EXPECT_EQ(Pristup(d / "ftp.ini"), pred);
  EXPECT_EQ(Pristup(d / "Trivasto.ini"), pred);
}

// The update's work folders are made new, never taken over (a junction of the name,
// even one made to point nowhere, counts as taken), and are the user's alone: a backed-up
// ftp.ini inherits an access list that lets nobody else read it.
TEST(Soubory_Windows, UpdateWorkFolderIsNewAndTheUsersAlone) {
  test::Docasny_Adresar d;
  ASSERT_EQ(platforma::Vytvorit_Novy_Soukromy_Adresar(Cp(d / "_Old_")), 0);
  EXPECT_EQ(platforma::Vytvorit_Novy_Soukromy_Adresar(Cp(d / "_Old_")), 1);
  EXPECT_FALSE(platforma::Je_Odkaz(Cp(d / "_Old_")));
  // Wine 8 makes no junction; Windows does, for any user.
  const bool spojeni = test::Vytvorit_Odkaz(d / "_Old_1", d / "nikde", test::Druh_Odkazu::Spojeni);
  if (spojeni) {
    EXPECT_TRUE(platforma::Je_Odkaz(Cp(d / "_Old_1")));
    EXPECT_EQ(platforma::Vytvorit_Novy_Soukromy_Adresar(Cp(d / "_Old_1")), 1);
    EXPECT_FALSE(fs::exists(d / "nikde"));
  }
  EXPECT_EQ(platforma::Vytvorit_Novy_Soukromy_Adresar(Cp(d / "chybi" / "_Old_")), 2);

  test::Zapsat(d / "ftp.ini", "tajne");
  ASSERT_TRUE(platforma::Kopirovat_Soubor(Cp(d / "ftp.ini"), Cp(d / "_Old_" / "ftp.ini")));
  const std::wstring slozka = Pristup(d / "_Old_"), soubor = Pristup(d / "_Old_" / "ftp.ini");
  if (slozka.find(L"D:P") == std::wstring::npos)
    GTEST_SKIP() << "this file system keeps no access lists: " << U8(fs::path(slozka));
  EXPECT_EQ(slozka, L"D:P(A;OICI;FA;;;" + Uzivatel() + L")");
  // The copy's list is the folder's, inherited: one entry, the user's.
  EXPECT_EQ(std::count(soubor.begin(), soubor.end(), L'('), 1) << U8(fs::path(soubor));
  EXPECT_NE(soubor.find(Uzivatel()), std::wstring::npos) << U8(fs::path(soubor));
  if (!spojeni) GTEST_SKIP() << "no junction can be made here: the folder over one is tested on Linux";
}

// Wine reaches every file also through its Z: drive (the Unix root): one file, two
// spellings that no comparison of paths finds equal.
TEST(Soubory_Windows, ChangesOfOneFileWaitForEachOtherHoweverItsPathIsSpelt) {
  using TUnix = char*(CDECL*)(LPCWSTR);
  const auto unix_jmeno = reinterpret_cast<TUnix>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unix_jmeno == nullptr) GTEST_SKIP() << "no Z: drive of Wine here";
  for (const bool existuje : {true, false}) {
    SCOPED_TRACE(existuje ? "existing file" : "file made by the change");
    test::Docasny_Adresar d;
    const fs::path soubor = d / "Trivasto.ini";
    if (existuje) test::Zapsat(soubor, "stary");
    char* unix = unix_jmeno(soubor.c_str());
    ASSERT_NE(unix, nullptr);
    std::string jinak = std::string("Z:") + unix;
    HeapFree(GetProcessHeap(), 0, unix);
    for (char& c : jinak)
      if (c == '/') c = '\\';
    std::atomic<bool> uvnitr{false};
    std::thread zmena([&] {
      Upravit_Obsah_Souboru(Cp(soubor), 1 << 20, [&](const std::string&, std::string& Nove) {
        uvnitr = true;
        Sleep(1500);
        Nove = "novy";
        return TUprava::Zapsat;
      });
    });
    ASSERT_TRUE(Dockat([&] { return uvnitr.load(); }, 30));
    // The reader under the other spelling waits for the change and sees its result.
    std::string obsah;
    int64_t velikost = 0;
    EXPECT_EQ(Precist_Upravovany_Soubor(Utf8_Na_Cp1250(jinak), 1 << 20, obsah, velikost), 0);
    EXPECT_EQ(obsah, "novy");
    zmena.join();
  }
}

namespace {
DWORD g_chyba_udalosti = 0;
HANDLE WINAPI Udalost_Selze(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCWSTR) {
  SetLastError(g_chyba_udalosti);
  return nullptr;
}
}  // namespace

TEST(Instance_Windows, MarkIsGlobalForThisUserAndARefusedNameCountsAsTaken) {
  const std::string jmeno = "trivasto_globalni_" + std::to_string(GetCurrentProcessId());
  ASSERT_EQ(platforma::Zabrat_Instanci(jmeno), platforma::Vysledek_Zabrani::Zabrano);
  // Seen under the global namespace, which every session shares, with an access list of
  // this user (any elevation) and the system alone.
  const std::wstring globalni = L"Global\\" + platforma::Siroky_Text(jmeno);
  const HANDLE h = OpenEventW(READ_CONTROL | SYNCHRONIZE, FALSE, globalni.c_str());
  ASSERT_NE(h, nullptr);
  PSECURITY_DESCRIPTOR sd = nullptr;
  wchar_t* text = nullptr;
  ASSERT_EQ(GetSecurityInfo(h, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                            nullptr, nullptr, &sd),
            static_cast<DWORD>(ERROR_SUCCESS));
  ASSERT_TRUE(ConvertSecurityDescriptorToStringSecurityDescriptorW(sd, SDDL_REVISION_1,
                                                                   DACL_SECURITY_INFORMATION, &text, nullptr));
  const std::wstring dacl = text;
  LocalFree(text);
  LocalFree(sd);
  CloseHandle(h);
  EXPECT_NE(dacl.find(L"D:P"), std::wstring::npos) << U8(fs::path(dacl));
  EXPECT_NE(dacl.find(Uzivatel()), std::wstring::npos) << U8(fs::path(dacl));
  EXPECT_EQ(dacl.find(L";;;WD)"), std::wstring::npos) << U8(fs::path(dacl));  // not everyone

  // An event this copy may not open (an elevated copy of an older version made it with
  // the default list) is a running copy; any other failure is not.
  const std::pair<DWORD, platforma::Vysledek_Zabrani> pripady[] = {
      {ERROR_ACCESS_DENIED, platforma::Vysledek_Zabrani::Obsazeno},
      {ERROR_INVALID_HANDLE, platforma::Vysledek_Zabrani::Chyba},
  };
  Nahradit_Volani<decltype(platforma::Volani_Windows.CreateEventW)> n(
      platforma::Volani_Windows.CreateEventW, &Udalost_Selze);
  for (const auto& [chyba, vysledek] : pripady) {
    g_chyba_udalosti = chyba;
    EXPECT_EQ(platforma::Zabrat_Instanci(jmeno + "_jine"), vysledek) << chyba;
  }
  g_chyba_udalosti = ERROR_ACCESS_DENIED;
  EXPECT_TRUE(Aplikace_Uz_Bezi(jmeno + "_jine", "", ""));
}

TEST(Soubory_Windows, LongAbsolutePathsTakeTheLongForm) {
  const std::string dlouhe(300, 'a');
  const std::wstring w_dlouhe(300, L'a');
  const std::pair<std::string, std::wstring> pripady[] = {
      {"C:\\x\\a.txt", L"C:\\x\\a.txt"},
      {"C:/x/a.txt", L"C:\\x\\a.txt"},
      {"C:", L"C:\\"},
      {"relativni\\" + dlouhe, L"relativni\\" + w_dlouhe},
      {"C:\\" + dlouhe + "\\b", L"\\\\?\\C:\\" + w_dlouhe + L"\\b"},
      {"C:/" + dlouhe + "/../b/./c", L"\\\\?\\C:\\b\\c"},
      {"\\\\server\\share\\" + dlouhe, L"\\\\?\\UNC\\server\\share\\" + w_dlouhe},
      {"\\\\?\\C:\\" + dlouhe, L"\\\\?\\C:\\" + w_dlouhe},
  };
  for (const auto& [cesta, siroka] : pripady) EXPECT_EQ(platforma::Siroka_Cesta(cesta), siroka) << cesta;

  // A deep program folder: the log folders are made and the lines written past the
  // classic limit of 260 characters.
  test::Docasny_Adresar d;
  std::string slozka = Cp(d.Cesta());
  for (int i = 0; i < 6; ++i) slozka += "\\" + std::string(50, static_cast<char>('a' + i));
  const std::string soubor = slozka + Utf8_Na_Cp1250("\\Log\\PC1\\TRIVASTO_HLIDAC.EXE\\ZÁLOHA_OK.log");
  ASSERT_GT(soubor.size(), 300u);
  TLog log;
  Log_Nastavit(log, soubor, 1000000);
  Log_Zapsat(log, CZ("Spouštím časovač..."));
  EXPECT_TRUE(Adresar_Existuje(Adresar_Souboru(soubor)));
  EXPECT_EQ(Velikost_Souboru(soubor), 25 + static_cast<int64_t>(CZ("Spouštím časovač...").size()) + 2);
  std::string radek;
  EXPECT_EQ(platforma::Precist_Soubor(soubor, radek), 0);
  EXPECT_EQ(radek.substr(std::min<size_t>(25, radek.size())), CZ("Spouštím časovač...") + "\r\n");
}

TEST(Procesy_Windows, StartedProgramRunsInTheGivenFolderAndLeavesAJobThatAllowsIt) {
  test::Docasny_Adresar d;
  const fs::path program = d / "Trivasto.exe";
  fs::copy_file(Pomocnik(), program);
  struct TPripad {
    const char* Popis;
    DWORD Limity;
    const char* V_Uloze;  // the started program in the job: "1", outside: "0"
  };
  const TPripad pripady[] = {
      {"job allows breakaway", JOB_OBJECT_LIMIT_BREAKAWAY_OK, "0"},
      {"job keeps its children", 0, "1"},
  };
  wchar_t system[MAX_PATH];
  ASSERT_GT(GetSystemDirectoryW(system, MAX_PATH), 0u);
  for (const TPripad& p : pripady) {
    SCOPED_TRACE(p.Popis);
    // The starting process runs in a job, in System32, as under the Task Scheduler.
    const HANDLE uloha = CreateJobObjectW(nullptr, nullptr);
    ASSERT_NE(uloha, nullptr);
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION info{};
    info.BasicLimitInformation.LimitFlags = p.Limity | JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ASSERT_TRUE(SetInformationJobObject(uloha, JobObjectExtendedLimitInformation, &info, sizeof info));
    const fs::path vystup = d / (std::string("radek_") + p.V_Uloze + ".txt");
    std::wstring radek = L"\"" + Pomocnik().wstring() + L"\" spustit \"" + program.wstring() +
                         L"\" \"" + d.Cesta().wstring() + L"\" \"" + vystup.wstring() + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(Pomocnik().c_str(), radek.data(), nullptr, nullptr, FALSE,
                               CREATE_SUSPENDED, nullptr, system, &si, &pi));
    ASSERT_TRUE(AssignProcessToJobObject(uloha, pi.hProcess));
    ResumeThread(pi.hThread);
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 120000), static_cast<DWORD>(WAIT_OBJECT_0));
    DWORD kod = 99;
    GetExitCodeProcess(pi.hProcess, &kod);
    EXPECT_EQ(kod, 0u);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    ASSERT_TRUE(Dockat([&] { return !Obsah(vystup).empty(); }));
    std::vector<std::string> radky;
    std::istringstream r(Obsah(vystup));
    for (std::string l; std::getline(r, l);) radky.push_back(l);
    ASSERT_EQ(radky.size(), 4u) << Obsah(vystup);
    EXPECT_EQ(radky[2], U8(d.Cesta()));  // the given folder, not System32
    EXPECT_EQ(radky[3], p.V_Uloze);
    CloseHandle(uloha);
  }
}

// The admin tool's lines: the letters themselves on a console, whatever its code page;
// the UTF-8 bytes unchanged to a file or a pipe.
TEST(Konzole_Windows, CzechLinesShowOnAConsoleAndStayUtf8InAFile) {
  test::Docasny_Adresar d;
  const std::string text = "Záloha č. 1: žluťoučký kůň";
  ASSERT_EQ(test::Spustit_Program({U8(Pomocnik()), "vypsat", text}, d.Cesta(), d / "vystup.txt",
                                  d / "chyby.txt"),
            0);
  EXPECT_EQ(Obsah(d / "vystup.txt"), text);
  TProces konzole(Pomocnik().wstring(), L"konzole \"" + W(text) + L"\" \"" + (d / "konzole.txt").wstring() + L"\"");
  ASSERT_TRUE(konzole.pi.hProcess);
  ASSERT_EQ(WaitForSingleObject(konzole.pi.hProcess, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD kod = 99;
  GetExitCodeProcess(konzole.pi.hProcess, &kod);
  ASSERT_EQ(kod, 0u) << "no console to be had";
  EXPECT_EQ(Obsah(d / "konzole.txt"), text);
}
