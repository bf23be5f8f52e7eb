// Download and installation of an update from a real FTP server: files beside the
// running executables, signatures checked before anything reaches the application
// directory, the finishing program started with the program's path.

#include <gtest/gtest.h>

#include <map>

#include "Servery.h"
#include "update/Aktualizace_Software_Class.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

class InstalaceTest : public Sdileny_FTP_Test<InstalaceTest> {
 protected:
  static void SetUpTestSuite() {
    Spustit();
    cizi_ = new Klic();
  }
  static void TearDownTestSuite() {
    delete cizi_;
    Sdileny_FTP_Test::TearDownTestSuite();
  }
  void SetUp() override {
    Sdileny_FTP_Test::SetUp();
    Nastaveni("Veřejný klíč", klic_->Verejny());
    Nova_Aktualizace();
  }
  // A fresh, empty update directory on the server.
  void Nova_Aktualizace() {
    d_ = koren_->Cesta() / ("u" + std::to_string(++pocitadlo_));
    fs::create_directories(d_ / "log");
    seznam_.clear();
  }

  // Puts a signed file into the update directory and names it in the server list.
  void Na_Server(const std::string& Nazev, const std::string& Obsah, const Klic* K = nullptr) {
    Zapsat(d_ / Nazev, Obsah);
    (K != nullptr ? K : klic_)->Podepsat(d_ / Nazev);
    seznam_ += Nazev + "=2099-01-01\r\n";
    Zapsat(d_ / "aktualizace.ini", seznam_);
    klic_->Podepsat(d_ / "aktualizace.ini");
  }
  T_FTP_Login Login(const Server* S = nullptr) const {
    return {(S != nullptr ? S : server_)->Host(), kUzivatel, kHeslo, "/" + d_.filename().string() + "/"};
  }

  // Every file of the application directory but the update's own records.
  std::map<std::string, std::string> Obsah_A() const {
    std::map<std::string, std::string> m;
    for (auto it = fs::recursive_directory_iterator(A()); it != fs::recursive_directory_iterator(); ++it) {
      const std::string rel = fs::relative(it->path(), A()).string();
      if (rel.rfind("log", 0) == 0 || rel == "aktualizace.ini") continue;
      m[rel] = it->is_regular_file() ? Precist(it->path()) : std::string("<dir>");
    }
    return m;
  }
  std::string Log() const {
    return Precist(A() / "log" / (Cp1250_Na_Utf8(Jmeno_Pocitace()) + "_ftp.log"));
  }
  bool Spustitelny(const fs::path& f) const {
    return (fs::status(f).permissions() & fs::perms::owner_exec) != fs::perms::none;
  }
  std::string Cekat_Na_Spusteni() const {
    for (int i = 0; i < 500; ++i) {
      if (fs::exists(A() / "spusteno.txt") && !Precist(A() / "spusteno.txt").empty())
        return Precist(A() / "spusteno.txt");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
  std::string Dnes() const { return Datum_RRRR_MM_DD(Ted()); }

  static inline Klic* cizi_ = nullptr;
  static inline int pocitadlo_ = 0;
  fs::path d_;
  std::string seznam_;
};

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
  ASSERT_EQ(a.Test_Aktualizace({Login()}), 5);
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
  // Only the finishing program may run.
  EXPECT_TRUE(Spustitelny(A() / "aktualizace.dat"));
  EXPECT_FALSE(Spustitelny(A() / "prog.ex_"));
  for (const auto& e : fs::directory_iterator(A())) {
    const std::string n = e.path().filename().string();
    EXPECT_NE(n.rfind("_Old_", 0), 0u) << n;
    EXPECT_NE(n.rfind("_New_", 0), 0u) << n;
  }
  EXPECT_EQ(Cekat_Na_Spusteni(), Cp1250_Na_Utf8(Cesta_Programu()) + "\n");

  const std::string log = Log();
  EXPECT_NE(log.find("Aktualizace: OK: FTP.Download(prog.exe -> " + Adresar_Programu() + "/_New_" +
                     Dnes() + "/prog.ex_, 12)"),
            std::string::npos);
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
  } pripady[] = {
      {"missing file", [](const fs::path& d) { fs::remove(d / "data.ini"); },
       "Aktualizace: chyba: FTP.Download(data.ini -> @/data.ini, 9)"},
      {"missing signature", [](const fs::path& d) { fs::remove(d / "data.ini.minisig"); },
       "Aktualizace: chyba: FTP.Download(data.ini.minisig -> @/data.ini.minisig, 0)"},
      {"changed file", [](const fs::path& d) { Zapsat(d / "data.ini", "podvrh!!!"); },
       "Aktualizace: chyba: soubor data.ini nemá platný podpis (soubor neodpovídá podpisu)"},
      {"other key", [](const fs::path& d) { cizi_->Podepsat(d / "data.ini"); },
       "Aktualizace: chyba: soubor data.ini nemá platný podpis (podepsáno jiným klíčem)"},
      // A file the publisher signed as jiny.ini does not pass as data.ini.
      {"signed under another name", [](const fs::path& d) { klic_->Podepsat_Jako(d / "data.ini", "jiny.ini"); },
       "Aktualizace: chyba: soubor data.ini nemá platný podpis (podpis patří souboru jiného jména)"},
      // A signed publisher tool served as the finishing program is neither placed nor run.
      {"signed tool as finishing program",
       [](const fs::path& d) {
         Zapsat(d / "aktualizace.dat", "#!/bin/sh\ntouch \"$(dirname \"$0\")/spusteno.txt\"\n");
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
    ASSERT_EQ(a.Test_Aktualizace({Login()}), 3);
    p.pokazit(d_);
    EXPECT_EQ(a.Aktualizuj(false), 3);
    EXPECT_EQ(Obsah_A(), pred);
    std::string zprava = Utf8_Na_Cp1250(p.zprava);
    if (const size_t z = zprava.find('@'); z != std::string::npos)
      zprava.replace(z, 1, Adresar_Programu() + "/_New_" + Dnes());
    const std::string log = Log();
    EXPECT_NE(log.find(zprava + "\r\n\r\n", log.size() - zprava.size() - 4), std::string::npos) << log;
  }
}

// A replaced file keeps its access bits (a private file stays private, a script stays
// runnable); a new file gets the usual ones and only the finishing program may run.
TEST_F(InstalaceTest, ReplacedFilesKeepTheirModes) {
  Na_Server("tajne.ini", "nove tajne");
  Na_Server("skript.sh", "#!/bin/sh\n");
  Na_Server("novy.txt", "novy");
  Na_Server("aktualizace.dat", kDokonceni);
  const struct {
    const char* nazev;
    fs::perms prava;
  } mistni[] = {{"tajne.ini", fs::perms::owner_read | fs::perms::owner_write},
                {"skript.sh", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec}};
  for (const auto& m : mistni) {
    Zapsat(A() / m.nazev, "stare");
    fs::permissions(A() / m.nazev, m.prava);
    Nastavit_Cas(A() / m.nazev, "2024-01-01 10:00");
  }
  T_Aktualizace_Software a(false);
  ASSERT_EQ(a.Test_Aktualizace({Login()}), 4);
  EXPECT_EQ(a.Aktualizuj(false), 0);
  for (const auto& m : mistni) EXPECT_EQ(fs::status(A() / m.nazev).permissions(), m.prava) << m.nazev;
  EXPECT_EQ(Precist(A() / "tajne.ini"), "nove tajne");
  EXPECT_EQ(fs::status(A() / "novy.txt").permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  EXPECT_TRUE(Spustitelny(A() / "aktualizace.dat"));
  EXPECT_FALSE(Cekat_Na_Spusteni().empty());
}

// A server that streams a file without end is stopped at the size its listing
// announced; nothing reaches the application directory and no folder stays behind.
TEST_F(InstalaceTest, EndlessDownloadStopsAtAnnouncedSize) {
  auto nekonecny = FTP_Server(koren_->Cesta(), {"--nekonecny", "data.ini"});
  Na_Server("data.ini", "0123456789");  // the size the listing announces
  Na_Server("aktualizace.dat", kDokonceni);
  const auto pred = Obsah_A();
  T_Aktualizace_Software a(false);
  ASSERT_EQ(a.Test_Aktualizace({Login(nekonecny.get())}), 2);
  EXPECT_EQ(a.Aktualizuj(false), 3);
  EXPECT_EQ(Obsah_A(), pred);
  EXPECT_NE(Log().find("Aktualizace: chyba: FTP.Download(data.ini -> " + Adresar_Programu() + "/_New_" + Dnes() +
                       "/data.ini, 10)"),
            std::string::npos);
}

TEST_F(InstalaceTest, PresentFinishingProgramMustPassToo) {
  Na_Server("data.ini", "nova data");
  Zapsat(d_ / "aktualizace.dat", kDokonceni);
  Zapsat(A() / "aktualizace.dat", kDokonceni);
  Nastavit_Cas(A() / "aktualizace.dat", "2100-01-01 10:00");  // not newer on the server
  // Unsigned anywhere: refused, nothing installed, nothing made executable.
  {
    T_Aktualizace_Software a(false);
    ASSERT_EQ(a.Test_Aktualizace({Login()}), 1);
    EXPECT_EQ(a.Aktualizuj(false), 3);
    EXPECT_FALSE(fs::exists(A() / "data.ini"));
    EXPECT_FALSE(Spustitelny(A() / "aktualizace.dat"));
    EXPECT_FALSE(fs::exists(A() / "spusteno.txt"));
  }
  // The server's signature of the same program lets it run and is kept beside it.
  klic_->Podepsat(d_ / "aktualizace.dat");
  {
    T_Aktualizace_Software a(false);
    ASSERT_EQ(a.Test_Aktualizace({Login()}), 1);
    EXPECT_EQ(a.Aktualizuj(false), 0);
    EXPECT_EQ(Precist(A() / "data.ini"), "nova data");
    EXPECT_EQ(Precist(A() / "aktualizace.dat.minisig"), Precist(d_ / "aktualizace.dat.minisig"));
    EXPECT_FALSE(Cekat_Na_Spusteni().empty());
  }
}

TEST_F(InstalaceTest, CopyFailuresAndStartFailureGiveTheirResults) {
  Na_Server("data.ini", "nova data");
  Na_Server("aktualizace.dat", "neni program\n");  // signed but cannot be started
  // A pipe under a listed name cannot be backed up (and must not block the copy).
  ASSERT_EQ(std::system(("mkfifo " + Uvozovky((A() / "data.ini").string())).c_str()), 0);
  fs::create_directory(A() / ("_Old_" + Dnes()));
  fs::create_directory(A() / ("_Old_" + Dnes() + "_0"));
  T_Aktualizace_Software a(false);
  ASSERT_EQ(a.Test_Aktualizace({Login()}), 2);
  EXPECT_EQ(a.Aktualizuj(false), 1);
  const std::string b = Adresar_Programu() + "/_Old_" + Dnes() + "_1";
  EXPECT_NE(Log().find("Aktualizace: chyba: Windows.CopyFile(" + Adresar_Programu() + "/data.ini -> " +
                       b + "/data.ini)"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(Cp1250_Na_Utf8(b)));
  EXPECT_TRUE(fs::exists(A() / ("_Old_" + Dnes() + "_0")));

  // A directory in the way of the new file.
  fs::remove(A() / "data.ini");
  fs::create_directory(A() / "data.ini");
  ASSERT_EQ(a.Test_Aktualizace({Login()}), 2);
  EXPECT_EQ(a.Aktualizuj(false), 4);
  EXPECT_TRUE(fs::is_directory(A() / "data.ini"));

  fs::remove(A() / "data.ini");
  ASSERT_EQ(a.Test_Aktualizace({Login()}), 2);
  EXPECT_EQ(a.Aktualizuj(false), 6);
  EXPECT_NE(Log().find(Utf8_Na_Cp1250("Aktualizace: chyba: Aplikace \"") + Adresar_Programu() +
                       Utf8_Na_Cp1250("/aktualizace.dat\" nebyla spuštěna...)")),
            std::string::npos);
  EXPECT_EQ(Precist(A() / "data.ini"), "nova data");  // no roll-back of what was copied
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

  // A link inside is removed, never followed; read-only files go too.
  fs::create_directory(tmp_ / "venku");
  Zapsat(tmp_ / "venku" / "cenne.txt", "zustane");
  fs::create_directory_symlink(tmp_ / "venku", A() / "x" / "odkaz");
  Zapsat(A() / "x" / "y" / "ro.txt", "");
  fs::permissions(A() / "x" / "y" / "ro.txt", fs::perms::owner_read);
  T::Smazat_Adresar(a + "/x/");
  EXPECT_FALSE(fs::exists(A() / "x"));
  EXPECT_EQ(Precist(tmp_ / "venku" / "cenne.txt"), "zustane");
}

}  // namespace
