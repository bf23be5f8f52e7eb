// The update check against real FTP servers: result codes, source order, the override
// file, the date comparison and the server list's rules.

#include <gtest/gtest.h>

#include <cstring>

#include "Servery.h"
#include "common/Proces.h"
#include "config/Ini_Soubor.h"
#include "update/Aktualizace_Software_Class.h"
#include "update/Knihovny_Aktualizace.h"
#include "update/Overeni_Podpisu.h"
#include "update/Publikace.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

class KontrolaTest : public Sdileny_FTP_Test<KontrolaTest> {
 protected:
  void SetUp() override {
    Sdileny_FTP_Test::SetUp();
    Nastaveni("Veřejný klíč", klic_->Verejny());
  }
  // A fresh update directory on the server with the signed server list and the
  // finishing program (either left out when null).
  fs::path Aktualizace(const char* Seznam, const char* Dat = "#!/bin/sh\n") {
    const fs::path d = koren_->Cesta() / ("u" + std::to_string(++pocitadlo_));
    fs::create_directories(d);
    if (Seznam != nullptr) {
      Zapsat(d / "aktualizace.ini", Seznam);
      klic_->Podepsat_Seznam(d / "aktualizace.ini");
    }
    if (Dat != nullptr) Zapsat(d / "aktualizace.dat", Dat);
    return d;
  }
  static T_FTP_Login Login(const fs::path& Adresar, const std::string& Host = "") {
    return {Host.empty() ? server_->Host() : Host, kUzivatel, kHeslo,
            "/" + Adresar.filename().string() + "/"};
  }
  static T_FTP_Login Mrtvy() { return {"127.0.0.1:1", kUzivatel, kHeslo, "/"}; }
  std::string Log() const {
    return Precist(A() / "log" / (Cp1250_Na_Utf8(Jmeno_Pocitace()) + "_ftp.log"));
  }
  // The message of the last entry line.
  std::string Posledni_Zprava() const {
    const std::string log = Log();
    const size_t p = log.rfind("\x95 ");
    if (p == std::string::npos) return "";
    const size_t z = p + 2 + 19 + 5;  // date-time, five blanks
    return log.substr(z, log.find("\r\n", z) - z);
  }
  void Zapsat_Ftp_Ini(const T_FTP_Login& L, bool Jen_Jednou) {
    Zapsat(A() / "ftp.ini", "[ftp server]\r\nhost=" + L.host + "\r\nuser=" + L.user +
                                "\r\npassword=" + Zakodovat(L.password) + "\r\naddress=" + L.address +
                                "\r\n[aktualizace]\r\nonly one=" + (Jen_Jednou ? "1" : "0") + "\r\n");
  }

  static inline int pocitadlo_ = 0;
};

TEST_F(KontrolaTest, UnusableServerGivesItsResultAndLogLine) {
  struct {
    const char* seznam;
    const char* dat;
    int vysledek;
    const char* zprava;
  } pripady[] = {
      {nullptr, "x", -1, "Test aktualizace: chyba: na serveru chybí aktualizace.ini"},
      {"a=1", nullptr, -2, "Test aktualizace: chyba: na serveru chybí aktualizace.dat"},
      {"", "x", -5, "Test aktualizace: chyba: Seznam_To_Pole(Aktualizace.Ini)"},
      {"bez rovnitka\r\n\r\n", "x", -6, "Test aktualizace: chyba: pos(\"=\",Pole[i])=0"},
  };
  for (const auto& p : pripady) {
    SCOPED_TRACE(p.vysledek);
    T_Aktualizace_Software a(false);
    const fs::path d = Aktualizace(p.seznam, p.dat);
    EXPECT_EQ(a.Test_Aktualizace({Login(d)}, kAplikace), p.vysledek);
    EXPECT_EQ(Posledni_Zprava(), Utf8_Na_Cp1250(p.zprava));
    EXPECT_TRUE(a.Soubory.empty());
    EXPECT_FALSE(a.Pripojeno());
    EXPECT_EQ(a.Login.host, server_->Host());
    // The block was ended and uploaded into the server's log folder.
    EXPECT_TRUE(fs::exists(d / "log" / (Cp1250_Na_Utf8(Jmeno_Pocitace()) + "_ftp.log")));
  }
}

// Not a line of the server list is used unless the list passed its signature: the
// dates in it are what keeps an old signed file from coming back as new.
TEST_F(KontrolaTest, ServerListWithoutValidSignatureIsRefused) {
  struct {
    const char* jmeno;
    void (*pokazit)(const fs::path& Server);
    const char* duvod;
  } pripady[] = {
      {"changed after signing",
       [](const fs::path& d) { Zapsat(d / "aktualizace.ini", "data.ini=2099-12-31\r\n"); },
       "soubor neodpovídá podpisu"},
      {"no signature", [](const fs::path& d) { fs::remove(d / "aktualizace.ini.minisig"); }, "chybí podpis"},
      {"signed under another name",
       [](const fs::path& d) { klic_->Podepsat_Jako(d / "aktualizace.ini", "data.ini"); },
       "podpis patří souboru jiného jména"},
      {"another key", [](const fs::path& d) { Klic().Podepsat(d / "aktualizace.ini"); }, "podepsáno jiným klíčem"},
  };
  for (const auto& p : pripady) {
    SCOPED_TRACE(p.jmeno);
    const fs::path d = Aktualizace("data.ini=2000-01-01\r\n");
    Zapsat(d / "data.ini", "novy");
    p.pokazit(d);
    Zapsat(A() / "aktualizace.ini", "[x]\r\n");
    T_Aktualizace_Software a(false);
    EXPECT_EQ(a.Test_Aktualizace({Login(d)}, kAplikace), -7);
    EXPECT_TRUE(a.Soubory.empty());
    EXPECT_FALSE(a.Pripojeno());
    EXPECT_EQ(Posledni_Zprava(),
              Utf8_Na_Cp1250(std::string("Test aktualizace: chyba: aktualizace.ini nemá platný podpis (") +
                             p.duvod + ")"));
    EXPECT_EQ(Precist(A() / "aktualizace.ini"), "[x]\r\n");  // the local copy is left alone
  }
}

// Every application's list has the same name and key: a list is accepted only for the
// application its trusted comment names, and never when it was signed before the newest
// list accepted for that application (an old signed list served again would bring back
// the old version of every file missing here).
TEST_F(KontrolaTest, ListOfAnotherApplicationOrAnOlderOneIsRefused) {
  const long long t = 2000000000;
  struct {
    const char* jmeno;
    const char* komentar;  // the list's whole trusted comment
    int vysledek;
    const char* zprava;
  } pripady[] = {
      {"another application", "timestamp:2000000000\tfile:aktualizace.ini\taplikace:jina", -10,
       "aktualizace.ini nepatří aplikaci trivasto"},
      {"no application (minisign's own comment)", "timestamp:2000000000\tfile:aktualizace.ini", -10,
       "aktualizace.ini nepatří aplikaci trivasto"},
      {"no signing time", "file:aktualizace.ini\taplikace:trivasto", -9, "aktualizace.ini nemá čas podpisu"},
      {"signed before the accepted one", "timestamp:1999999999\tfile:aktualizace.ini\taplikace:trivasto", -9,
       "aktualizace.ini je starší než přijatý seznam (podepsán 1999999999, přijatý 2000000000)"},
      // data.ini and the finishing program missing here
      {"signed at the same time", "timestamp:2000000000\tfile:aktualizace.ini\taplikace:trivasto", 2, nullptr},
  };
  // The list of this time is accepted; other applications' memories stay as they are.
  const fs::path prijaty = Aktualizace("data.ini=2099-01-01\r\n");
  klic_->Podepsat_Seznam(prijaty / "aktualizace.ini", kAplikace, t);
  Zapsat(A() / "aktualizace.ini", Utf8_Na_Cp1250("[Poslední aktualizace]\r\nPodpis jina=2100000000\r\n"));
  {
    T_Aktualizace_Software a(false);
    ASSERT_EQ(a.Test_Aktualizace({Login(prijaty)}, kAplikace), 2);
  }
  const std::string pamet = Utf8_Na_Cp1250("Poslední aktualizace");
  EXPECT_EQ(TIniSoubor(Adresar_Programu() + "/aktualizace.ini").Cist_Text(pamet, "Podpis trivasto", ""), "2000000000");
  EXPECT_EQ(TIniSoubor(Adresar_Programu() + "/aktualizace.ini").Cist_Text(pamet, "Podpis jina", ""), "2100000000");
  for (const auto& p : pripady) {
    SCOPED_TRACE(p.jmeno);
    const fs::path d = Aktualizace("data.ini=2099-01-01\r\n");
    klic_->Podepsat(d / "aktualizace.ini", false, p.komentar);
    T_Aktualizace_Software a(false);
    EXPECT_EQ(a.Test_Aktualizace({Login(d)}, kAplikace), p.vysledek);
    if (p.zprava != nullptr) {
      EXPECT_TRUE(a.Soubory.empty());
      EXPECT_EQ(Posledni_Zprava(), Utf8_Na_Cp1250(std::string("Test aktualizace: chyba: ") + p.zprava));
    }
    EXPECT_EQ(TIniSoubor(Adresar_Programu() + "/aktualizace.ini").Cist_Text(pamet, "Podpis trivasto", ""),
              "2000000000");
  }
  // The other application's list is its own: accepted for it, whatever this one's time.
  const fs::path jina = Aktualizace("data.ini=2099-01-01\r\n");
  klic_->Podepsat_Seznam(jina / "aktualizace.ini", "jina", 2100000001);
  T_Aktualizace_Software a(false);
  EXPECT_EQ(a.Test_Aktualizace({Login(jina)}, "jina"), 2);
}

// A server that trickles its listing or sends an endless server list ends the check
// by the limits, with nothing left behind.
TEST_F(KontrolaTest, TricklingOrEndlessServerEndsByTheLimits) {
  const fs::path d = Aktualizace("data.ini=2099-01-01\r\n");
  auto kapky = FTP_Server(koren_->Cesta(), {"--kapkovy-vypis"});
  auto nekonecny = FTP_Server(koren_->Cesta(), {"--nekonecny", "aktualizace.ini"});
  Nastaveni("FTP limit výpisu", "3");
  const fs::path docasne = tmp_ / "tmp";
  fs::create_directory(docasne);
  Nastavit_Docasnou_Slozku(docasne);
  T_Aktualizace_Software a(false);
  EXPECT_EQ(a.Test_Aktualizace({Login(d, kapky->Host())}, kAplikace), -302);
  EXPECT_EQ(Posledni_Zprava(), "Test aktualizace: chyba: FTP.Seznam_Souboru");
  EXPECT_EQ(a.Test_Aktualizace({Login(d, nekonecny->Host())}, kAplikace), -3);
  EXPECT_EQ(Posledni_Zprava(), "Test aktualizace: chyba: FTP.Download(aktualizace.ini,aktualizace.ini)");
  EXPECT_TRUE(fs::is_empty(docasne));
  EXPECT_FALSE(fs::exists(A() / "aktualizace.ini"));
  Nastavit_Docasnou_Slozku({});
}

TEST_F(KontrolaTest, NoSourceResults) {
  T_Aktualizace_Software a(false);
  EXPECT_EQ(a.Test_Aktualizace({}, kAplikace), -100);
  // The log keeps its header and start line, without an end.
  const std::string log = Log();
  EXPECT_EQ(log.substr(log.size() - 26), Utf8_Na_Cp1250("Spuštěn test aktualizace\r\n"));
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2);

  EXPECT_EQ(a.Test_Aktualizace({Mrtvy(), {"", "x", "y", "/"}, {server_->Host(), kUzivatel, "zle", "/"}}, kAplikace),
            -200);
  EXPECT_EQ(Posledni_Zprava(), "Test aktualizace: chyba: FTP.Connect");
  EXPECT_TRUE(a.Login.host.empty());
}

TEST_F(KontrolaTest, RefusedListingAndDownloadGiveTheirResults) {
  const fs::path d = Aktualizace("a=0");
  // A user who may enter but not list, and one who may list but not fetch.
  auto bez_vypisu = FTP_Server(koren_->Cesta(), {"--prava", "e"});
  auto bez_cteni = FTP_Server(koren_->Cesta(), {"--prava", "el"});
  T_Aktualizace_Software a(false);
  EXPECT_EQ(a.Test_Aktualizace({Login(d, bez_vypisu->Host())}, kAplikace), -302);
  EXPECT_EQ(Posledni_Zprava(), "Test aktualizace: chyba: FTP.Seznam_Souboru");
  EXPECT_EQ(a.Test_Aktualizace({Login(d, bez_cteni->Host())}, kAplikace), -3);
  EXPECT_EQ(Posledni_Zprava(), "Test aktualizace: chyba: FTP.Download(aktualizace.ini,aktualizace.ini)");
}

TEST_F(KontrolaTest, RememberedSourceIsTriedFirst) {
  const fs::path d0 = Aktualizace("a=0"), d1 = Aktualizace("a=0"), d2 = Aktualizace("a=0");
  const T_FTP_Login l0 = Login(d0), l1 = Login(d1), l2 = Login(d2);
  struct {
    const char* pamet;  // the local index file's value (null: no file)
    std::vector<T_FTP_Login> zdroje;
    std::string adresar;
    int ulozeno;
  } pripady[] = {
      {"2", {l0, l1, l2}, l2.address, 2},
      {"2", {Mrtvy(), l1, Mrtvy()}, l1.address, 1},  // third, then first, then second
      {"7", {l0, l1, l2}, l0.address, 0},            // beyond the end: in order
      {"abc", {Mrtvy(), l1, l2}, l1.address, 1},
      {nullptr, {l0, l1, l2}, l0.address, 0},
  };
  for (const auto& p : pripady) {
    SCOPED_TRACE(p.adresar);
    fs::remove(A() / "aktualizace.ini");
    if (p.pamet != nullptr)
      Zapsat(A() / "aktualizace.ini", Utf8_Na_Cp1250("[Poslední aktualizace]\r\nServer=") + p.pamet + "\r\n");
    T_Aktualizace_Software a(false);
    EXPECT_EQ(a.Test_Aktualizace(p.zdroje, kAplikace), 0);
    EXPECT_EQ(a.Login.address, p.adresar);
    EXPECT_EQ(T_Aktualizace_Software::Posledni_Server(), p.ulozeno);
  }
}

TEST_F(KontrolaTest, OverrideFileComesFirstAndOnlyOnceRemovesIt) {
  const fs::path prepis = Aktualizace("a=0"), vestaveny = Aktualizace("a=0");
  Zapsat_Ftp_Ini(Login(prepis), true);
  T_Aktualizace_Software a(false);
  EXPECT_EQ(a.Test_Aktualizace({Login(vestaveny)}, kAplikace), 0);
  EXPECT_EQ(a.Login.address, Login(prepis).address);
  EXPECT_EQ(a.Login.password, kHeslo);
  EXPECT_FALSE(fs::exists(A() / "ftp.ini"));
  // No index is stored after an override login: the local file is the server list with
  // the signing time it was accepted with.
  EXPECT_EQ(Precist(A() / "aktualizace.ini").rfind("a=0", 0), 0u);
  EXPECT_EQ(Precist(A() / "aktualizace.ini").find("Server="), std::string::npos);

  // A check that fails before reading the server list keeps the file.
  Zapsat_Ftp_Ini(Login(Aktualizace("a=0", nullptr)), true);
  EXPECT_EQ(a.Test_Aktualizace({Login(vestaveny)}, kAplikace), -2);
  EXPECT_TRUE(fs::exists(A() / "ftp.ini"));
  // Without "only one" the file stays.
  Zapsat_Ftp_Ini(Login(prepis), false);
  EXPECT_EQ(a.Test_Aktualizace({}, kAplikace), 0);
  EXPECT_TRUE(fs::exists(A() / "ftp.ini"));
  // An override that does not answer falls back to the built-in list.
  Zapsat_Ftp_Ini(Mrtvy(), true);
  EXPECT_EQ(a.Test_Aktualizace({Login(vestaveny)}, kAplikace), 0);
  EXPECT_EQ(a.Login.address, Login(vestaveny).address);
  EXPECT_TRUE(fs::exists(A() / "ftp.ini"));
}

// Every file the signed list names that is newer here belongs to the update, whether
// the server's listing shows it or not (chybi.txt is not on the server, Velka.TXT is
// there only as velka.txt): the list is one version, and what cannot be fetched makes the
// installation fail rather than leave an old file beside new ones. Sizes come from the
// signed list.
TEST_F(KontrolaTest, NewerServerDatesMakeTheUpdateList) {
  const std::string radky[] = {
      "prog.exe=2024-05-01",      "stejny.txt=2024-05-01",  "novejsi.txt=2024-05-01",
      "mezera.txt= 2030-05-01",   "delsi.txt=2024-05-01x",  "chybi.txt=2030-01-01",
      "Velka.TXT=2030-01-01",     "novy.ini=2024-01-01",    "bez rovnitka",
      "SIZE 8 prog.exe",          "SIZE 10 aktualizace.dat", "SIZE x delsi.txt",
      "",
  };
  for (const char* konec : {"\r\n", "\n"}) {
    SCOPED_TRACE(konec[0] == '\r' ? "CR LF" : "LF");
    std::string seznam;
    for (const std::string& r : radky) seznam += r + konec;
    const fs::path d = Aktualizace(seznam.c_str(), "#!/bin/sh\n");
    for (const char* n : {"prog.exe", "stejny.txt", "novejsi.txt", "mezera.txt", "delsi.txt", "velka.txt", "novy.ini"})
      Zapsat(d / n, std::string(std::strlen(n), 'S'));
    Zapsat(A() / "prog.exe", "stary program");
    Nastavit_Cas(A() / "prog.exe", "2024-04-30 23:59");
    for (const char* n : {"stejny.txt", "delsi.txt"}) {
      Zapsat(A() / n, "x");
      Nastavit_Cas(A() / n, "2024-05-01 00:00");
    }
    Zapsat(A() / "novejsi.txt", "x");
    Nastavit_Cas(A() / "novejsi.txt", "2024-05-02 08:00");
    fs::remove(A() / "aktualizace.dat");

    T_Aktualizace_Software a(false);
    ASSERT_EQ(a.Test_Aktualizace({Login(d)}, kAplikace), 6);
    ASSERT_EQ(a.Soubory.size(), 6u);
    const auto& s = a.Soubory;
    EXPECT_EQ(s[0].Nazev, "prog.exe");
    EXPECT_EQ(s[0].Datum_Lokalni, "2024-04-30");
    EXPECT_EQ(s[0].Datum_Server, "2024-05-01");
    EXPECT_EQ(s[0].Velikost_Lokalni, 13);
    EXPECT_EQ(s[0].Velikost_Server, 8);
    EXPECT_EQ(s[1].Nazev, "delsi.txt");
    EXPECT_EQ(s[1].Velikost_Server, -1);  // the list names no size (that installation fails)
    EXPECT_EQ(s[2].Nazev, "chybi.txt");
    EXPECT_EQ(s[3].Nazev, "Velka.TXT");
    EXPECT_EQ(s[4].Nazev, "novy.ini");
    EXPECT_EQ(s[4].Datum_Lokalni, "0000-00-00");
    EXPECT_EQ(s[4].Velikost_Lokalni, 0);
    // The finishing program, missing here, comes last with today's date.
    EXPECT_EQ(s[5].Nazev, "aktualizace.dat");
    EXPECT_EQ(s[5].Datum_Lokalni, "0000-00-00");
    EXPECT_EQ(s[5].Datum_Server, Datum_RRRR_MM_DD(Ted()));
    EXPECT_EQ(s[5].Velikost_Server, 10);

    const std::string log = Log();
    EXPECT_NE(log.find(Utf8_Na_Cp1250("nalezena nová aktualizace... Počet souborů: 5\r\n")), std::string::npos);
    EXPECT_NE(log.find("     Soubor 5: novy.ini\r\n"), std::string::npos);
    EXPECT_EQ(log.find(kHeslo), std::string::npos);  // no password in the log
    EXPECT_EQ(Precist(d / "log" / (Cp1250_Na_Utf8(Jmeno_Pocitace()) + "_ftp.log")), log);
  }
}

// A name that could leave the folder, that Windows reads as another file or device, or
// that would replace the settings, the password file, ftp.ini, the list or a signature
// refuses the whole list, on both systems: nothing of it is installed.
TEST_F(KontrolaTest, UnsafeNameRefusesTheWholeList) {
  const char* nazvy[] = {
      "../utek.txt", "", "a\\b.txt", "a/b.txt", "ridici\x01.txt", "del\x7f.txt", "Trivasto.ini", "TRIVASTO.DAT",
      "ftp.ini", "Aktualizace.ini", "prog.exe.minisig", "Trivasto.exe.", "Trivasto.exe ", "data.ini:tok",
      "CON", "nul.txt", "COM1", "lpt9.log", "TRIVAS~1.INI", "a*b", "..",
  };
  for (const char* n : nazvy) {
    SCOPED_TRACE(n);
    const std::string seznam = "data.ini=2099-01-01\r\n" + std::string(n) + "=2099-01-01\r\n";
    const fs::path d = Aktualizace(seznam.c_str());
    Zapsat(d / "data.ini", "novy");
    T_Aktualizace_Software a(false);
    EXPECT_EQ(a.Test_Aktualizace({Login(d)}, kAplikace), -11);
    EXPECT_TRUE(a.Soubory.empty());
    std::string citace = n;
    for (char& c : citace)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    EXPECT_EQ(Posledni_Zprava(),
              Utf8_Na_Cp1250("Test aktualizace: chyba: nepřípustný název souboru \"") + citace + "\"");
  }
  // A name that only looks like one of those passes.
  for (const char* n : {"CONFIG.SYS", "com10.txt", "Trivasto.ini.bak", "a~b.txt", "nul_.txt"})
    EXPECT_TRUE(Pripustny_Nazev(n)) << n;
}

TEST_F(KontrolaTest, NothingNewerGivesZeroEvenWithoutFinishingProgram) {
  const fs::path d = Aktualizace("data.ini=2024-05-01\r\n");
  Zapsat(d / "data.ini", "novy");
  Zapsat(A() / "data.ini", "x");
  Nastavit_Cas(A() / "data.ini", "2024-05-01 10:00");
  fs::remove(A() / "aktualizace.dat");
  T_Aktualizace_Software a(false);
  EXPECT_EQ(a.Test_Aktualizace({Login(d)}, kAplikace), 0);
  EXPECT_TRUE(a.Soubory.empty());
  EXPECT_EQ(Posledni_Zprava(), Utf8_Na_Cp1250("Ukončen test aktualizace: žádná nová aktualizace (") +
                                   Cesta_Programu() + ": 7)");
}

// The update's libraries are loaded by the check that needs them: one that cannot be
// loaded ends the check with its own result and a line naming the file, and a check
// after it is back loads it and runs.
TEST_F(KontrolaTest, MissingLibraryEndsTheCheckAndNamesIt) {
  const fs::path d = Aktualizace("data.ini=2024-05-01\r\n");
  Zapsat(d / "data.ini", "novy");
  Zapsat(A() / "data.ini", "x");
  Nastavit_Cas(A() / "data.ini", "2024-05-01 10:00");
  const std::string chybi = Utf8_Na_Cp1250((A() / "chybí" / "knihovna").string());
  for (std::string* knihovna : {&Knihovna_Curl, &Knihovna_Sodium}) {
    SCOPED_TRACE(*knihovna);
    const std::string puvodni = *knihovna;
    *knihovna = chybi;
    T_Aktualizace_Software a(false);
    EXPECT_EQ(a.Test_Aktualizace({Login(d)}, kAplikace), -8);
    EXPECT_EQ(Posledni_Zprava(), Utf8_Na_Cp1250("Test aktualizace: chyba: nelze načíst knihovnu ") + chybi);
    EXPECT_TRUE(a.Soubory.empty());
    EXPECT_FALSE(a.Pripojeno());
    *knihovna = puvodni;
    EXPECT_EQ(a.Test_Aktualizace({Login(d)}, kAplikace), 0);
  }
  // Without the signature library nothing passes as signed.
  const std::string puvodni = Knihovna_Sodium;
  Knihovna_Sodium = chybi;
  EXPECT_EQ(Overit_Podpis(Utf8_Na_Cp1250((d / "aktualizace.ini").string()),
                          Utf8_Na_Cp1250((d / "aktualizace.ini.minisig").string()), "aktualizace.ini",
                          klic_->Verejny()),
            TOvereni::Chybi_Knihovna);
  EXPECT_EQ(Otisk_Sha256("x"), "");
  // Nor can anything be published.
  std::vector<TPublikovany_Soubor> soubory;
  std::string duvod;
  EXPECT_FALSE(Publikovat(Utf8_Na_Cp1250(d.string()), chybi, "", kAplikace, soubory, duvod));
  EXPECT_EQ(duvod, Utf8_Na_Cp1250("nelze načíst knihovnu ") + chybi);
  Knihovna_Sodium = puvodni;
  EXPECT_EQ(Otisk_Sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(KontrolaSoubory, TextFileLinesJoinedWithCrLf) {
  Docasny_Adresar t;
  struct {
    const char* obsah;
    const char* text;
  } pripady[] = {
      {"a\r\nb\r\n", "a\r\nb"}, {"a\nb", "a\r\nb"}, {"a\n\nb\n", "a\r\n\r\nb"},
      {"a\rb\n", "ab"},         {"", ""},           {"\n", ""},
  };
  for (const auto& p : pripady) {
    Zapsat(t / "f.txt", p.obsah);
    std::string text;
    EXPECT_EQ(T_Aktualizace_Software::Precist_Text_Ze_Souboru((t / "f.txt").string(), text), 0);
    EXPECT_EQ(text, p.text) << p.obsah;
  }
  std::string text;
  EXPECT_EQ(T_Aktualizace_Software::Precist_Text_Ze_Souboru((t / "neni").string(), text), 1);
  EXPECT_EQ(T_Aktualizace_Software::Datum_Souboru((t / "neni").string()), "0000-00-00");
  EXPECT_EQ(T_Aktualizace_Software::Datum_Souboru(t.Text()), "0000-00-00");  // a directory
  Nastavit_Cas(t / "f.txt", "2023-12-31 23:59:59");
  EXPECT_EQ(T_Aktualizace_Software::Datum_Souboru((t / "f.txt").string()), "2023-12-31");
}

}  // namespace
