// The administrators' tool run as a real process from a copy in an application
// directory of its own.

#include <gtest/gtest.h>

#include <map>

#include "Servery.h"
#include "common/Proces.h"
#include "platform/Knihovna.h"
#include "config/IniSoubor.h"
#include "update/Aktualizace_Software_Class.h"
#include "util/Text.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

class NastrojTest : public Sdileny_FTP_Test<NastrojTest> {
 protected:
  static void SetUpTestSuite() {
    Spustit({}, [](const fs::path& Koren) {
      const fs::path d = Koren / "www" / "soft_update" / "trivasto";
      fs::create_directories(d);
      Zapsat(d / "aktualizace.ini", "data.ini=2099-01-01\r\nstary.txt=2000-01-01\r\n" +
                                        Radek_Sha256("data.ini", "nova data") + "\r\n" +
                                        Radek_Sha256("stary.txt", "x") + "\r\n" +
                                        Radek_Sha256("aktualizace.dat", kDokonceni) + "\r\n");
      Zapsat(d / "data.ini", "nova data");
      Zapsat(d / "stary.txt", "x");
      Zapsat(d / "aktualizace.dat", kDokonceni);
      for (const char* n : {"data.ini", "stary.txt", "aktualizace.dat"}) klic_->Podepsat(d / n);
      klic_->Podepsat_Seznam(d / "aktualizace.ini");
    });
  }
  void SetUp() override {
    Sdileny_FTP_Test::SetUp();
    // With the libraries it loads from its own folder and its library folder (none on
    // Linux).
    for (const auto& e : fs::directory_iterator(TRIVASTO_BIN))
      if (e.path().filename() == "Trivasto_aktualizace.exe" || e.path().extension() == ".dll")
        fs::copy_file(e.path(), A() / e.path().filename());
    const fs::path knihovny = fs::path(TRIVASTO_BIN) / platforma::Slozka_Knihoven;
    if (fs::exists(knihovny)) fs::copy(knihovny, A() / platforma::Slozka_Knihoven, fs::copy_options::recursive);
    Nastaveni("Veřejný klíč", klic_->Verejny());
    Nastaveni("Zdroj 1 host", "127.0.0.1:1");  // does not answer
    Nastaveni("Zdroj 1 IPv4", server_->Host());
    Nastaveni("Zdroj 1 uživatel", kUzivatel);
    Nastaveni("Zdroj 1 heslo", Zakodovat(kHeslo));
  }
  // Runs the tool with the arguments from a folder outside its own; its exit code, its
  // standard output in Vystup and its standard error in Chyby.
  // With Vstup its standard input is that text.
  int Zavolat(std::vector<std::string> Argumenty, std::string& Vystup,
                      std::string* Chyby = nullptr, const std::string* Vstup = nullptr) {
    const fs::path in = tmp_ / "in.txt", out = tmp_ / "out.txt", err = tmp_ / "err.txt";
    if (Vstup != nullptr) Zapsat(in, *Vstup);
    Argumenty.insert(Argumenty.begin(), (A() / "Trivasto_aktualizace.exe").string());
    const int kod = Spustit_Program(Argumenty, tmp_.Cesta(), out, err, 120,
                                    Vstup != nullptr ? in : fs::path());
    // Windows' C runtime ends a printed line with CR LF.
    Vystup = Precist(out);
    std::erase(Vystup, '\r');
    if (Chyby != nullptr) *Chyby = Precist(err);
    return kod;
  }
  // Every entry of the application directory with its content and last change.
  std::map<std::string, std::string> Stav_A() const {
    std::map<std::string, std::string> m;
    for (auto it = fs::recursive_directory_iterator(A()); it != fs::recursive_directory_iterator(); ++it)
      m[fs::relative(it->path(), A()).string()] =
          (it->is_regular_file() ? Precist(it->path()) : std::string("<dir>")) + "@" +
          std::to_string(fs::last_write_time(it->path()).time_since_epoch().count());
    return m;
  }
};

// A trial check prints what an update would bring and leaves the application
// directory exactly as it was: no log, no server list, the override file kept.
TEST_F(NastrojTest, TestPrintsResultAndUpdateListAndChangesNothing) {
  Zapsat(A() / "stary.txt", "");
  Zapsat(A() / "ftp.ini", "[ftp server]\r\nhost=127.0.0.1:1\r\n[aktualizace]\r\nonly one=1\r\n");
  const auto pred = Stav_A();
  std::string out, err;
  EXPECT_EQ(Zavolat({"test", "trivasto"}, out, &err), 1);  // newer files found
  EXPECT_EQ(out, "2\ndata.ini\t2099-01-01\t0000-00-00\t9\naktualizace.dat\t" +
                     Datum_RRRR_MM_DD(Ted()) + "\t0000-00-00\t" + std::to_string(kDokonceni.size()) + "\n");
  EXPECT_EQ(Stav_A(), pred);
  // The check's log goes to standard error.
  EXPECT_NE(err.find("Spuštěn test aktualizace"), std::string::npos) << err;
  EXPECT_NE(err.find("nalezena nová aktualizace... Počet souborů: 1"), std::string::npos) << err;

  // A name without an update directory on the server: no source answers.
  EXPECT_EQ(Zavolat({"test", "jina"}, out), 3);
  EXPECT_EQ(out, "-200\n");
}

TEST_F(NastrojTest, InstallRunsOnlyForMissingFileAndEndsAfterStartingFinishingProgram) {
  std::string out;
  EXPECT_EQ(Zavolat({"instalovat", "trivasto"}, out), 0);
  EXPECT_FALSE(fs::exists(A() / "log"));
  EXPECT_EQ(Zavolat({"instalovat", "trivasto", "data.ini"}, out), 0);
  EXPECT_EQ(Precist(A() / "data.ini"), "nova data");
  std::string spusteno;
  for (int i = 0; i < 500 && spusteno.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (fs::exists(A() / "spusteno.txt")) spusteno = Precist(A() / "spusteno.txt");
  }
  EXPECT_EQ(spusteno, (A() / "Trivasto_aktualizace.exe").string() + "\ninstalovat\ntrivasto\ndata.ini\n");
  EXPECT_EQ(Zavolat({}, out), 2);
  EXPECT_EQ(Zavolat({"nic", "trivasto"}, out), 2);
}

// A script or scheduled task sees each outcome in the exit code: a refused list or file,
// a failure, a finishing program that could not be started.
TEST_F(NastrojTest, EachOutcomeHasItsExitCode) {
  const fs::path koren = koren_->Cesta() / "www" / "soft_update";
  auto slozka = [&](const std::string& Jmeno, const std::string& Dokonceni) {
    const fs::path d = koren / Jmeno;
    fs::create_directories(d);
    Zapsat(d / "data.ini", "nova data");
    Zapsat(d / "aktualizace.dat", Dokonceni);
    Zapsat(d / "aktualizace.ini", "data.ini=2099-01-01\r\naktualizace.dat=2099-01-01\r\n" +
                                      Radek_Sha256("data.ini", "nova data") + "\r\n" +
                                      Radek_Sha256("aktualizace.dat", Dokonceni) + "\r\n");
    for (const char* n : {"data.ini", "aktualizace.dat"}) klic_->Podepsat(d / n);
    klic_->Podepsat_Seznam(d / "aktualizace.ini", Jmeno);
    return d;
  };
  // Another application's list served in this one's folder.
  klic_->Podepsat_Seznam(slozka("cizi", kDokonceni) / "aktualizace.ini", "jina");
  // A file whose bytes are not the ones the list names.
  Zapsat(slozka("podvrh", kDokonceni) / "data.ini", "podvrh!!!");
  slozka("nespustitelny", "neni program\n");
  const struct {
    const char* aplikace;
    int test, instalovat;
  } pripady[] = {{"cizi", 4, 4}, {"podvrh", 1, 4}, {"nespustitelny", 1, 6}, {"neni", 3, 3}};
  for (const auto& p : pripady) {
    SCOPED_TRACE(p.aplikace);
    fs::remove(A() / "data.ini");
    std::string out;
    EXPECT_EQ(Zavolat({"test", p.aplikace}, out), p.test);
    EXPECT_EQ(Zavolat({"instalovat", p.aplikace, "data.ini"}, out), p.instalovat);
    // Installed whole when only the start failed; otherwise nothing.
    EXPECT_EQ(fs::exists(A() / "data.ini"), p.instalovat == 6);
  }
}

// Publishing is one command: the list of a folder's files with their dates and SHA-256,
// the list and every file signed as minisign signs them (minisign itself checks them),
// and clients install from that folder.
TEST_F(NastrojTest, PublishWritesAndSignsTheListThatClientsInstallFrom) {
  const fs::path d = koren_->Cesta() / "www" / "soft_update" / "publikace";
  fs::create_directories(d / "log");
  Zapsat(d / "data.ini", "publikovana data");
  Zapsat(d / "aktualizace.dat", kDokonceni);
  Zapsat(d / "stary.txt.minisig", "zbytek");  // a signature file is never listed
  Nastavit_Cas(d / "data.ini", "2030-02-03 10:00");
  Nastavit_Cas(d / "aktualizace.dat", "2029-12-31 23:00");
  std::string out, err;
  ASSERT_EQ(Zavolat({"publikovat", d.string(), klic_->Tajny().string(), "publikace"}, out, &err), 0) << err;
  EXPECT_EQ(out, "aktualizace.dat\t2029-12-31\ndata.ini\t2030-02-03\n");
  EXPECT_EQ(Precist(d / "aktualizace.ini"), "aktualizace.dat=2029-12-31\r\ndata.ini=2030-02-03\r\n" +
                                                Radek_Sha256("aktualizace.dat", kDokonceni) + "\r\n" +
                                                Radek_Sha256("data.ini", "publikovana data") + "\r\n");
  for (const char* n : {"aktualizace.ini", "data.ini", "aktualizace.dat"}) EXPECT_TRUE(klic_->Overit(d / n)) << n;
  // The list is the application's: its signature's trusted comment names it.
  EXPECT_NE(Precist(d / "aktualizace.ini.minisig").find("\tfile:aktualizace.ini\taplikace:publikace\t"),
            std::string::npos);
  EXPECT_EQ(Zavolat({"instalovat", "publikace", "data.ini"}, out), 0);
  EXPECT_EQ(Precist(A() / "data.ini"), "publikovana data");

  // What cannot be published is refused with its reason, and the list stays as it was.
  const std::string seznam = Precist(d / "aktualizace.ini");
  Zapsat(d / "cizi.txt", "x");
  fs::remove(d / "aktualizace.dat");
  EXPECT_EQ(Zavolat({"publikovat", d.string(), klic_->Tajny().string(), "publikace"}, out, &err), 1);
  EXPECT_NE(err.find("chybí dokončovací program aktualizace.dat"), std::string::npos) << err;
  Zapsat(d / "aktualizace.dat", kDokonceni);
  EXPECT_EQ(Zavolat({"publikovat", d.string(), (d / "data.ini").string(), "publikace"}, out, &err), 1);
  EXPECT_NE(err.find("tajný klíč nelze přečíst"), std::string::npos) << err;
  // A file the list may never name: the settings, the password file, ftp.ini.
  for (const char* n : {"Trivasto.ini", "trivasto.dat", "FTP.ini"}) {
    Zapsat(d / n, "x");
    EXPECT_EQ(Zavolat({"publikovat", d.string(), klic_->Tajny().string(), "publikace"}, out, &err), 1) << n;
    EXPECT_NE(err.find(std::string("název souboru nelze uvést v seznamu: ") + n), std::string::npos) << err;
    fs::remove(d / n);
  }
  EXPECT_EQ(Precist(d / "aktualizace.ini"), seznam);
  EXPECT_EQ(Zavolat({"publikovat", d.string(), klic_->Tajny().string()}, out), 2);
}

// The password command writes Trivasto.dat beside the tool from the first line of its
// input (UTF-8), which the watchdog's reader gives back in cp1250; a password it cannot
// store leaves the old file alone. The password is never printed.
TEST_F(NastrojTest, PasswordFromStandardInputIsWrittenBesideTheTool) {
  struct {
    const char* Co;
    std::string Vstup;
    int Kod;
    std::string Heslo;  // UTF-8, as the reader must give it back (in cp1250)
  } pripady[] = {
      {"Czech letters, CR LF", "Tajné heslo €\r\ndalší řádek\n", 0, "Tajné heslo €"},
      {"no line end, quotes and blanks", " a\"b' c ", 0, " a\"b' c "},
      {"empty input", "", 1, " a\"b' c "},
      {"empty line", "\n", 1, " a\"b' c "},
      {"not in code page 1250", "日本\n", 1, " a\"b' c "},
      {"not UTF-8", "\xFF\xFEx\n", 1, " a\"b' c "},
  };
  for (const auto& p : pripady) {
    std::string out, err;
    EXPECT_EQ(Zavolat({"heslo"}, out, &err, &p.Vstup), p.Kod) << p.Co << ": " << err;
    EXPECT_EQ(out, "") << p.Co;
    EXPECT_EQ(Nacti_Heslo(), Utf8_Na_Cp1250(p.Heslo)) << p.Co;
    if (p.Kod == 0) EXPECT_EQ(err.find(p.Heslo), std::string::npos) << p.Co << ": " << err;
  }
  std::string out;
  EXPECT_EQ(Zavolat({"heslo", "navic"}, out), 2);
}

}  // namespace
