// Download and installation of an update from a real FTP server: files beside the
// running executables, signatures checked before anything reaches the application
// directory, the finishing program started with the program's path.

#include <gtest/gtest.h>

#include "Aktualizuj_Test.h"
#include "Odkazy.h"
#include "common/Nastroje.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

TEST_F(InstalaceTest, NewFilesLandBesideOldExecutablesAndFinishingProgramRuns) {
  Na_Server("prog.exe", "novy program");
  Na_Server("hlp.dll", "nova knihovna");
  Na_Server("data.ini", "nova data");
  Na_Server("NOVY.EXE", "novy modul");
  Na_Server("aktualizace.dat", kDokonceni);
  for (const char* n : {"prog.exe", "hlp.dll", "data.ini"}) {
    Zapsat(A() / n, std::string("stary ") + n);
    Nastavit_Cas(A() / n, "2024-01-01 10:00");
  }
  T_Aktualizace_Software a(false);
  ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 5);
  std::vector<std::string> oznameni;
  EXPECT_EQ(a.Aktualizuj(false, [&] { oznameni.push_back("start"); },
                         [&] { oznameni.push_back("spusteni"); }),
            0);
  EXPECT_EQ(oznameni, (std::vector<std::string>{"start", "spusteni"}));

  EXPECT_EQ(Precist(A() / "prog.exe"), "stary prog.exe");
  EXPECT_EQ(Precist(A() / "hlp.dll"), "stary hlp.dll");
  EXPECT_EQ(Precist(A() / "prog.ex_"), "novy program");
  EXPECT_EQ(Precist(A() / "hlp.dl_"), "nova knihovna");
  EXPECT_EQ(Precist(A() / "NOVY.ex_"), "novy modul");
  EXPECT_EQ(Precist(A() / "data.ini"), "nova data");
  EXPECT_EQ(Precist(A() / "aktualizace.dat"), kDokonceni);
  EXPECT_TRUE(fs::exists(A() / "aktualizace.dat.minisig"));
  for (const auto& e : fs::directory_iterator(A())) {
    const std::string n = e.path().filename().string();
    EXPECT_NE(n.rfind("_Old_", 0), 0u) << n;
    EXPECT_NE(n.rfind("_New_", 0), 0u) << n;
  }
  EXPECT_EQ(Cekat_Na_Spusteni(), Cp1250_Na_Utf8(Cesta_Programu()) + "\n");

  const std::string log = Log();
  // Downloads went into a private folder of the temporary directory.
  EXPECT_NE(log.find("Aktualizace: OK: FTP.Download(prog.exe -> @/prog.ex_, 12)"), std::string::npos) << log;
  EXPECT_NE(log.find(Utf8_Na_Cp1250("Ukončena aktualizace: Download souborů proběhl úspěšně...")),
            std::string::npos);
  EXPECT_EQ(a.Soubory[0].Nazev, "prog.ex_");
  EXPECT_FALSE(a.Pripojeno());
}

TEST_F(InstalaceTest, FailedDownloadOrBadSignatureChangesNothing) {
  struct {
    const char* jmeno;
    void (*pokazit)(const fs::path& Server);
    std::string zprava;
    int vysledek = 7;  // refused by its check
  } pripady[] = {
      {"missing file", [](const fs::path& d) { fs::remove(d / "data.ini"); },
       "Aktualizace: chyba: FTP.Download(data.ini -> @/data.ini, 9)", 3},
      {"missing signature", [](const fs::path& d) { fs::remove(d / "data.ini.minisig"); },
       "Aktualizace: chyba: FTP.Download(data.ini.minisig -> @/data.ini.minisig, 0)", 3},
      // Longer than the signed list says: the download stops at the signed size.
      {"longer file", [](const fs::path& d) { Zapsat(d / "data.ini", "nova data a jeste neco"); },
       "Aktualizace: chyba: FTP.Download(data.ini -> @/data.ini, 9)", 3},
      {"changed file", [](const fs::path& d) { Zapsat(d / "data.ini", "podvrh!!!"); },
       "Aktualizace: chyba: soubor data.ini nemá platný podpis (soubor neodpovídá podpisu)"},
      {"other key", [](const fs::path& d) { cizi_->Podepsat(d / "data.ini"); },
       "Aktualizace: chyba: soubor data.ini nemá platný podpis (podepsáno jiným klíčem)"},
      // A file the publisher signed as jiny.ini does not pass as data.ini.
      {"signed under another name", [](const fs::path& d) { klic_->Podepsat_Jako(d / "data.ini", "jiny.ini"); },
       "Aktualizace: chyba: soubor data.ini nemá platný podpis (podpis patří souboru jiného jména)"},
      // An older version the publisher once signed, served while the signed list names
      // the newer bytes, is refused: a downgrade, of a file or of the program that is run.
      {"older signed file",
       [](const fs::path& d) {
         Zapsat(d / "data.ini", "byla data");  // the size the listing announces
         klic_->Podepsat(d / "data.ini");
       },
       "Aktualizace: chyba: soubor data.ini nemá platný podpis (soubor neodpovídá otisku v seznamu na serveru)"},
      {"older signed finishing program",
       [](const fs::path& d) {
         std::string starsi = kDokonceni;
         starsi.back() ^= 1;  // another version of the same size
         Zapsat(d / "aktualizace.dat", starsi);
         klic_->Podepsat(d / "aktualizace.dat");
       },
       "Aktualizace: chyba: soubor aktualizace.dat nemá platný podpis (soubor neodpovídá otisku v seznamu na "
       "serveru)"},
      // A signed publisher tool served as the finishing program is neither placed nor run.
      {"signed tool as finishing program",
       [](const fs::path& d) {
         Zapsat(d / "aktualizace.dat", kDokonceni);  // would write spusteno.txt
         klic_->Podepsat_Jako(d / "aktualizace.dat", "nastroj.sh");
       },
       "Aktualizace: chyba: soubor aktualizace.dat nemá platný podpis (podpis patří souboru jiného jména)"},
  };
  for (const auto& p : pripady) {
    SCOPED_TRACE(p.jmeno);
    Nova_Aktualizace();
    Na_Server("prog.exe", "novy program");
    Na_Server("data.ini", "nova data");
    Na_Server("aktualizace.dat", kDokonceni);
    Zapsat(A() / "prog.exe", "stary");
    Nastavit_Cas(A() / "prog.exe", "2024-01-01 10:00");
    const auto pred = Obsah_A();
    T_Aktualizace_Software a(false);
    ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 3);
    p.pokazit(d_);
    EXPECT_EQ(a.Aktualizuj(false), p.vysledek);
    EXPECT_FALSE(a.Navrat_Selhal);
    EXPECT_EQ(Obsah_A(), pred);
    const std::string zprava = Utf8_Na_Cp1250(p.zprava);
    const std::string log = Log();
    EXPECT_NE(log.find(zprava + "\r\n\r\n", log.size() - zprava.size() - 4), std::string::npos) << log;
  }
}

// A signed list that does not name a file's bytes or size (as lists were written before)
// lets nothing be installed: the dates alone do not tell an old signed file from a new
// one, and a download has no end. The family's programs, which read only name=date
// lines, find the same dates with or without the other lines.
TEST_F(InstalaceTest, ListWithoutHashesOrSizesInstallsNothing) {
  const struct {
    std::string radky;
    const char* duvod;
  } pripady[] = {
      {"", "seznam na serveru neuvádí velikost souboru"},
      {"SIZE 9 data.ini\r\nSIZE " + std::to_string(kDokonceni.size()) + " aktualizace.dat\r\n",
       "seznam na serveru neuvádí otisk souboru"},
  };
  for (const auto& p : pripady) {
    SCOPED_TRACE(p.duvod);
    Nova_Aktualizace();
    Na_Server("data.ini", "nova data");
    Na_Server("aktualizace.dat", kDokonceni);
    Zapsat(d_ / "aktualizace.ini", "data.ini=2099-01-01\r\naktualizace.dat=2099-01-01\r\n" + p.radky);
    klic_->Podepsat_Seznam(d_ / "aktualizace.ini");
    const auto pred = Obsah_A();
    T_Aktualizace_Software a(false);
    ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 2);
    EXPECT_EQ(a.Aktualizuj(false), 7);
    EXPECT_EQ(Obsah_A(), pred);
    EXPECT_NE(Log().find(Utf8_Na_Cp1250(std::string("Aktualizace: chyba: soubor data.ini nemá platný podpis (") +
                                        p.duvod + ")")),
              std::string::npos)
        << Log();
    EXPECT_TRUE(Cekat_Na_Spusteni().empty());
  }
}

// A server that streams a file without end is stopped at the size its listing
// announced; nothing reaches the application directory and no folder stays behind.
TEST_F(InstalaceTest, EndlessDownloadStopsAtAnnouncedSize) {
  auto nekonecny = FTP_Server(koren_->Cesta(), {"--nekonecny", "data.ini"});
  Na_Server("data.ini", "0123456789");  // the size the listing announces
  Na_Server("aktualizace.dat", kDokonceni);
  const auto pred = Obsah_A();
  T_Aktualizace_Software a(false);
  ASSERT_EQ(a.Test_Aktualizace({Login(nekonecny.get())}, kAplikace), 2);
  EXPECT_EQ(a.Aktualizuj(false), 3);
  EXPECT_EQ(Obsah_A(), pred);
  EXPECT_NE(Log().find("Aktualizace: chyba: FTP.Download(data.ini -> @/data.ini, 10)"), std::string::npos);
}

// The list is one version: a file it names that the server's listing does not show (an
// upload not finished, a server that hides it) makes the whole installation fail; the
// new program never lands beside its old library.
TEST_F(InstalaceTest, FileMissingOnTheServerInstallsNothing) {
  Na_Server("prog.exe", "novy program");
  Na_Server("hlp.dll", "nova knihovna");
  Na_Server("aktualizace.dat", kDokonceni);
  fs::remove(d_ / "hlp.dll");
  const auto pred = Obsah_A();
  T_Aktualizace_Software a(false);
  ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 3);
  EXPECT_EQ(a.Aktualizuj(false), 3);
  EXPECT_EQ(Obsah_A(), pred);
  EXPECT_NE(Log().find("Aktualizace: chyba: FTP.Download(hlp.dll -> @/hlp.dl_, 13)"), std::string::npos) << Log();
  EXPECT_TRUE(Cekat_Na_Spusteni().empty());
}

// Work folders are made new, never taken over: a link or junction named as the backup
// folder, even one that points nowhere, is passed by, and nothing is made where it
// points. A folder removed through the update's own removal is never followed through a
// link in its place.
TEST_F(InstalaceTest, WorkFoldersAreNewAndNoLinkIsFollowed) {
  std::vector<Druh_Odkazu> druhy = {Druh_Odkazu::Na_Adresar};
#ifdef _WIN32
  druhy.push_back(Druh_Odkazu::Spojeni);
#endif
  int n = 0, udelano = 0;
  for (Druh_Odkazu druh : druhy) {
    SCOPED_TRACE(static_cast<int>(druh));
    Nova_Aktualizace();
    Na_Server("data.ini", "nova data");
    Na_Server("aktualizace.dat", kDokonceni);
    Zapsat(A() / "data.ini", "stara data");
    Nastavit_Cas(A() / "data.ini", "2024-01-01 10:00");
    const fs::path venku = tmp_ / ("venku" + std::to_string(++n)), odkaz = A() / ("_Old_" + Dnes());
    fs::remove(A() / "aktualizace.dat");
    if (!Vytvorit_Odkaz(odkaz, venku, druh)) continue;  // reported below
    ++udelano;
    T_Aktualizace_Software a(false);
    ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 2);
    EXPECT_EQ(a.Aktualizuj(false), 0);
    EXPECT_EQ(Precist(A() / "data.ini"), "nova data");
    EXPECT_FALSE(fs::exists(venku));  // nothing was made or copied through the link
    EXPECT_TRUE(Polozka_Je(odkaz));
    EXPECT_FALSE(Polozka_Je(A() / ("_Old_" + Dnes() + "_0")));  // the real backup went after the installation

    // Removing a folder that is a link (to a real folder now) leaves its target whole.
    fs::create_directory(venku);
    Zapsat(venku / "cenne.txt", "zustane");
    T_Aktualizace_Software::Smazat_Adresar(Utf8_Na_Cp1250(odkaz.string()));
    EXPECT_EQ(Precist(venku / "cenne.txt"), "zustane");
    fs::remove(odkaz);
    EXPECT_FALSE(Cekat_Na_Spusteni().empty());
    fs::remove(A() / "spusteno.txt");
  }
  if (udelano < static_cast<int>(druhy.size()))
    GTEST_SKIP() << "only " << udelano << " of " << druhy.size() << " kinds of link can be made here";
}

// The update log is uploaded: a link in its place (here to the password file) is
// replaced by a real log, and a log folder that is a link gets no log at all, so no
// other file is ever written into or sent to the server.
TEST_F(InstalaceTest, UpdateLogIsNeverWrittenOrSentThroughALink) {
  Na_Server("data.ini", "nova data");
  Na_Server("aktualizace.dat", kDokonceni);
  const std::string nazev = Cp1250_Na_Utf8(Jmeno_Pocitace()) + "_ftp.log";
  Zapsat(A() / "Trivasto.dat", "TAJNE-HESLO");
  fs::create_directory(A() / "log");
  if (!Vytvorit_Odkaz(A() / "log" / nazev, A() / "Trivasto.dat", Druh_Odkazu::Na_Soubor))
    GTEST_SKIP() << "no symbolic link can be made here";
  {
    T_Aktualizace_Software a(false);
    ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 2);
  }
  EXPECT_EQ(Precist(A() / "Trivasto.dat"), "TAJNE-HESLO");
  EXPECT_EQ(fs::symlink_status(A() / "log" / nazev).type(), fs::file_type::regular);
  const std::string na_serveru = Precist(d_ / "log" / nazev);
  EXPECT_NE(na_serveru.find(Utf8_Na_Cp1250("Spuštěn test aktualizace")), std::string::npos);
  EXPECT_EQ(na_serveru.find("TAJNE-HESLO"), std::string::npos);

  fs::remove_all(A() / "log");
  fs::remove(d_ / "log" / nazev);
  fs::create_directory(tmp_ / "jinam");
  ASSERT_TRUE(Vytvorit_Odkaz(A() / "log", tmp_ / "jinam", Druh_Odkazu::Na_Adresar));
  T_Aktualizace_Software a(false);
  ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 2);
  EXPECT_TRUE(fs::is_empty(tmp_ / "jinam"));
  EXPECT_FALSE(fs::exists(d_ / "log" / nazev));
}

TEST_F(InstalaceTest, PresentFinishingProgramMustPassToo) {
  Na_Server("data.ini", "nova data");
  Zapsat(d_ / "aktualizace.dat", kDokonceni);
  Zapsat(A() / "aktualizace.dat", kDokonceni);
  Nastavit_Cas(A() / "aktualizace.dat", "2100-01-01 10:00");  // not newer on the server
  // Unsigned anywhere: refused, nothing installed, nothing made executable.
  {
    T_Aktualizace_Software a(false);
    ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 1);
    EXPECT_EQ(a.Aktualizuj(false), 7);
    EXPECT_FALSE(fs::exists(A() / "data.ini"));
    EXPECT_FALSE(fs::exists(A() / "spusteno.txt"));
  }
  // The server's signature of the same program lets it run and is kept beside it.
  klic_->Podepsat(d_ / "aktualizace.dat");
  {
    T_Aktualizace_Software a(false);
    ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 1);
    EXPECT_EQ(a.Aktualizuj(false), 0);
    EXPECT_EQ(Precist(A() / "data.ini"), "nova data");
    EXPECT_EQ(Precist(A() / "aktualizace.dat.minisig"), Precist(d_ / "aktualizace.dat.minisig"));
    EXPECT_FALSE(Cekat_Na_Spusteni().empty());
  }
}

// All or nothing: when the third file cannot be replaced (on Linux an immutable file,
// on Windows one held open without sharing), what was replaced gets its old version
// back (a waiting new executable included), what was added goes, the folder is byte for
// byte and date for date as before, and nothing is started. So the next run finds the
// same update and installs it whole.
TEST_F(InstalaceTest, FileThatCannotBeReplacedPutsEverythingBack) {
  Na_Server("prog.exe", "novy program");
  Na_Server("novy.txt", "novy");
  Na_Server("b.ini", "nove b");
  Na_Server("c.ini", "nove c");
  Na_Server("aktualizace.dat", kDokonceni);
  for (const char* n : {"prog.exe", "prog.ex_", "b.ini", "c.ini"}) {
    Zapsat(A() / n, std::string("stary ") + n);
    Nastavit_Cas(A() / n, "2024-01-01 10:00");
  }
  const auto pred = Obsah_A();
  const auto casy = [&] {
    std::map<std::string, fs::file_time_type> m;
    for (const auto& e : fs::directory_iterator(A()))
      if (e.is_regular_file() && e.path().filename() != "aktualizace.ini")  // the check's record
        m[e.path().filename().string()] = e.last_write_time();
    return m;
  };
  const auto casy_pred = casy();
  {
    Nenahraditelny_Soubor zamek(A() / "b.ini");
    if (!zamek.Drzi()) GTEST_SKIP() << "the file cannot be made irreplaceable here (chattr +i needs root and ext4)";
    T_Aktualizace_Software a(false);
    ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 5);
    EXPECT_EQ(a.Aktualizuj(false), 4);
  }
  EXPECT_EQ(Obsah_A(), pred);
  EXPECT_EQ(casy(), casy_pred);
  EXPECT_TRUE(Cekat_Na_Spusteni().empty());
  // The failure, the roll-back on the next line, then the block's end.
  const std::string log = Log();
  const std::string navrat = Utf8_Na_Cp1250("Aktualizace: návrat: obnoven původní stav (souborů: 2)");
  const size_t chyba = log.find("Aktualizace: chyba: Windows.CopyFile(@/b.ini -> " + Adresar_Programu() + "/b.ini)\r\n");
  ASSERT_NE(chyba, std::string::npos) << log;
  const size_t dalsi = log.find("\r\n", chyba) + 2;
  EXPECT_EQ(log.find(navrat + "\r\n\r\n", dalsi), log.find("\r\n", dalsi) - navrat.size()) << log;

  // With the file free again the same update goes in whole.
  T_Aktualizace_Software a(false);
  ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 5);
  EXPECT_EQ(a.Aktualizuj(false), 0);
  EXPECT_EQ(Precist(A() / "prog.ex_"), "novy program");
  EXPECT_EQ(Precist(A() / "prog.exe"), "stary prog.exe");
  EXPECT_EQ(Precist(A() / "c.ini"), "nove c");
  EXPECT_FALSE(Cekat_Na_Spusteni().empty());
}

TEST_F(InstalaceTest, CopyFailureAndStartFailureGiveTheirResults) {
  Na_Server("data.ini", "nova data");
  Na_Server("aktualizace.dat", "neni program\n");  // signed but cannot be started
  // A directory in the way of the new file.
  fs::create_directory(A() / "data.ini");
  T_Aktualizace_Software a(false);
  ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 2);
  EXPECT_EQ(a.Aktualizuj(false), 4);
  EXPECT_TRUE(fs::is_directory(A() / "data.ini"));

  fs::remove(A() / "data.ini");
  ASSERT_EQ(a.Test_Aktualizace({Login()}, kAplikace), 2);
  EXPECT_EQ(a.Aktualizuj(false), 6);
  EXPECT_NE(Log().find(Utf8_Na_Cp1250("Aktualizace: chyba: Aplikace \"") + Adresar_Programu() +
                       Utf8_Na_Cp1250("/aktualizace.dat\" nebyla spuštěna...)")),
            std::string::npos);
  EXPECT_EQ(Precist(A() / "data.ini"), "nova data");  // a complete installation stays
}

TEST_F(InstalaceTest, NothingToDoOrNoConnection) {
  T_Aktualizace_Software a(false);
  EXPECT_EQ(a.Aktualizuj(false), 0);  // no login, empty list
  EXPECT_FALSE(fs::exists(A() / "log"));
  a.Login = {"127.0.0.1:1", "u", "p", "/"};
  EXPECT_EQ(a.Aktualizuj(false), 0);  // still an empty list
  a.Soubory.push_back({"data.ini", "0000-00-00", "2099-01-01", 0, 1});
  bool zahajeno = false;
  EXPECT_EQ(a.Aktualizuj(false, [&] { zahajeno = true; }), 102);
  EXPECT_TRUE(zahajeno);
  EXPECT_NE(Log().find("Aktualizace: chyba: FTP.Connect\r\n\r\n"), std::string::npos);
}

TEST_F(InstalaceTest, DirectoryCreationAndRemoval) {
  using T = T_Aktualizace_Software;
  const std::string a = Adresar_Programu();
  EXPECT_EQ(T::Vytvorit_Adresar(""), 1);
  EXPECT_EQ(T::Vytvorit_Adresar("///"), 1);
  EXPECT_EQ(T::Vytvorit_Adresar(a), 0);
  EXPECT_EQ(T::Vytvorit_Adresar(a + "/x/y/z//"), 0);
  EXPECT_TRUE(fs::is_directory(A() / "x" / "y" / "z"));
  Zapsat(A() / "soubor", "");
  EXPECT_EQ(T::Vytvorit_Adresar(a + "/soubor/y"), 2);  // a file in the middle
  EXPECT_EQ(T::Vytvorit_Adresar(a + "/soubor"), 3);    // the last level cannot be made

  // Read-only files go too.
  Zapsat(A() / "x" / "y" / "ro.txt", "");
  fs::permissions(A() / "x" / "y" / "ro.txt", fs::perms::owner_read);
  T::Smazat_Adresar(a + "/x/");
  EXPECT_FALSE(fs::exists(A() / "x"));
}

}  // namespace
