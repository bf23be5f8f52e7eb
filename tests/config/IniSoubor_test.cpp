/*
 * Checks how the program's configuration is loaded, completed with defaults and saved, and how the
 * password file beside it is read and written. Each test pretends to be a certain executable,
 * writes a file byte by byte, calls Nacti_Ini, Uloz_Okno or the password functions, and then
 * compares both the global Ini and the file's exact bytes. The executable's name matters as much
 * as the content, because it selects the section and decides which keys apply. A local encoder of
 * the password format serves as an independent check on the module's own.
 */
#include "config/IniSoubor.h"
#include "config/Soubor_Hesla.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>

#include "common/Pomocnik.h"
#include "platform/Platforma.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace fs = std::filesystem;

namespace {

// Literals in this source are UTF-8, while the configuration and the module's strings are cp1250,
// so text with Czech letters has to pass through here before it is compared.
std::string C(const std::string& utf8) { return Utf8_Na_Cp1250(utf8); }

// The program runs as Exe from a fresh temporary folder, its configuration beside it.
class KonfiguraceTest : public ::testing::Test {
 protected:
  // The watchdog is the starting identity; tests that need another program call Spustit_Jako again
  // before loading.
  void SetUp() override { Spustit_Jako("Trivasto_hlidac.exe"); }
  // The program path is global to the process, so it is cleared here lest a later test inherit the
  // path of a folder that is gone.
  void TearDown() override { Nastavit_Cestu_Programu(""); }

  void Spustit_Jako(const std::string& Exe) {
    Nastavit_Cestu_Programu(Utf8_Na_Cp1250(adr_.Text() + "/" + Exe));
  }
  fs::path Ini_Cesta() const { return adr_ / "Trivasto.ini"; }
  std::string Obsah() const { return test::Precist(Ini_Cesta()); }
  void Zapsat(const std::string& obsah) const { test::Zapsat(Ini_Cesta(), obsah); }
  // Section names carry the computer name in capitals, hence the conversion in the expected texts.
  static std::string Pc() { return Velka_Pismena(Jmeno_Pocitace()); }

  // A fixture object is made anew for each test, so every test begins with an empty folder.
  test::Docasny_Adresar adr_;
};

TEST_F(KonfiguraceTest, RolesAndPathsFollowTheExecutable) {
  const std::pair<const char*, bool> role[] = {
      {"TRIVASTO.EXE", true},
      {"TRIVASTO_HLIDAC.EXE", true},
      {"TRIVASTO_VELIKOST.EXE", true},
      {"TRIVASTO_BOD_OBNOVY.EXE", true},
      {"TRIVASTO_REZIDENT.EXE", false},
      {"TRIVASTO_KONTROLOR.EXE", false},
      {"JINY.EXE", false},
      {"trivasto.exe", false},
  };
  // The comparison is exact and expects capitals: the lower-case trivasto.exe is not recognised.
  for (const auto& [jmeno, za_zalohu] : role) EXPECT_EQ(Je_Aplikace_Pro_Zalohu(jmeno), za_zalohu);
  // The program path was set with a forward slash, yet the results must use the platform's own
  // separator.
  const std::string L(1, platforma::Oddelovac_Cesty);
  EXPECT_EQ(Cesta_Ini(), Utf8_Na_Cp1250(adr_.Text() + L + "Trivasto.ini"));
  EXPECT_EQ(Cesta_Hesla(), Utf8_Na_Cp1250(adr_.Text() + L + "Trivasto.dat"));
  Nacti_Ini("DATA");
  EXPECT_EQ(Aplikace, "TRIVASTO_HLIDAC.EXE");
  EXPECT_EQ(Pocitac, Pc());
  EXPECT_FALSE(Pocitac.empty());
}

TEST_F(KonfiguraceTest, FirstStartWritesTheDefaultsAnAdministratorLooksFor) {
  for (bool prazdny : {true, false}) {
    SCOPED_TRACE(prazdny ? "empty file" : "no file");
    // The empty file comes first; the second pass then removes the file that the first one filled
    // with defaults.
    if (prazdny)
      Zapsat("");
    else
      fs::remove(Ini_Cesta());
    Nacti_Ini("DATA");
    // The whole file is compared, so the order of sections and keys, the CRLF line ends and the
    // cp1250 bytes are all fixed by this expectation.
    EXPECT_EQ(Obsah(), "[Update]\r\nAdresa=\\\\Server\r\n[" + Pc() + C(" - Databáze]\r\n") +
                           C("Min. počet záloh=10\r\nMin. počet dnů záloh=30\r\n") + "[" + Pc() +
                           " - TRIVASTO_HLIDAC.EXE]\r\n" + C("Doba nečinnosti=1\r\n"));
    EXPECT_EQ(Ini.Update_Adresa, "");  // the default is for the file only
    EXPECT_EQ(Ini.Min_Pocet_Zaloh, 10);
    EXPECT_EQ(Ini.Min_Pocet_Dnu_Zaloh, 30);
    EXPECT_EQ(Ini.Doba_Necinnosti, 1);
    EXPECT_EQ(Ini.Refresh, 0);
    EXPECT_EQ((std::tuple{Ini.X, Ini.Y}), (std::tuple{0, 0}));
    EXPECT_EQ(Ini.Databaze.Host + Ini.Databaze.User + Ini.Databaze.Database + Ini.Databaze.Heslo,
              "");
    EXPECT_EQ(Ini.Ini_Soubor, nullptr);
  }
  // The window position comes at the end of the run.
  Ini.X = 15;
  Ini.Y = -3;
  // The job name is given in small letters, but the section below is expected with DATA; the
  // negative Y must survive as well.
  Uloz_Okno("data");
  EXPECT_NE(Obsah().find("[" + Pc() + " - TRIVASTO_HLIDAC.EXE - DATA - Okno]\r\nX=15\r\nY=-3\r\n"),
            std::string::npos);
}

TEST_F(KonfiguraceTest, ReadsAWindowsWrittenConfiguration) {
  // Deliberately irregular input: letter case differs in section and key names, including accented
  // letters, one key has spaces around the equals sign and one value is quoted. All of it must
  // still be found, with the spaces and quotes gone from the values.
  const std::string obsah =
      "[update]\r\nadresa=\\\\nas\\zalohy\r\n"
      "[" +
      Mala_Pismena(Pc()) + C(" - DATABÁZE]\r\n") + "host = db.firma.cz\r\nUSER=zaloha\r\n" +
      "Database=\"trivasto\"\r\n" + C("min. počet záloh=3\r\nMIN. POČET DNŮ ZÁLOH=7\r\n") + "[" +
      Pc() + C(" - trivasto_hlidac.exe - ZÁLOHA DAT - okno]\r\nX=640\r\nY=480\r\n") + "[" + Pc() +
      " - TRIVASTO_HLIDAC.EXE]\r\n" + C("Doba nečinnosti=5\r\n");
  Zapsat(obsah);
  Nacti_Ini(C("záloha dat"));
  EXPECT_EQ(Ini.Databaze.Host, "db.firma.cz");
  EXPECT_EQ(Ini.Databaze.User, "zaloha");
  EXPECT_EQ(Ini.Databaze.Database, "trivasto");
  EXPECT_EQ(Ini.Update_Adresa, "\\\\nas\\zalohy");
  EXPECT_EQ((std::tuple{Ini.Min_Pocet_Zaloh, Ini.Min_Pocet_Dnu_Zaloh}), (std::tuple{3, 7}));
  EXPECT_EQ((std::tuple{Ini.X, Ini.Y}), (std::tuple{640, 480}));
  EXPECT_EQ(Ini.Doba_Necinnosti, 5);
  EXPECT_EQ(Obsah(), obsah);  // nothing to add, nothing rewritten
}

TEST_F(KonfiguraceTest, InactivityLimitOnlyForTheWatchdogAndRepairedWhenNoNumber) {
  // The section is always the watchdog's, also in the cases that run as another program; those
  // must ignore its value and leave the text alone.
  const std::string sekce = "[" + Pc() + " - TRIVASTO_HLIDAC.EXE]\r\n";
  // Holds every other default already, so loading has nothing to add and the comparison of the
  // full file shows changes to the tested key alone.
  const std::string zaklad = "[Update]\r\nAdresa=x\r\n[" + Pc() + C(" - Databáze]\r\n") +
                             C("Min. počet záloh=10\r\nMin. počet dnů záloh=30\r\n");
  // A value is repaired only as a whole: 12abc is not read as 12, and 99999999999 does not fit
  // into 32 bits, so both become 1 in memory and in the file. Zero is a valid limit and stays.
  struct {
    const char* Exe;
    const char* Hodnota;
    int32_t Limit;
    const char* Po;  // the value in the file afterwards
  } pripady[] = {
      {"Trivasto_hlidac.exe", "abc", 1, "1"},
      {"Trivasto_hlidac.exe", "5", 5, "5"},
      {"Trivasto_hlidac.exe", "12abc", 1, "1"},
      {"Trivasto_hlidac.exe", "99999999999", 1, "1"},
      {"TRIVASTO_HLIDAC.EXE", "0", 0, "0"},
      {"Trivasto_hlidac.exe", "-5", 1, "1"},  // a negative limit is no limit either
      {"Trivasto_hlidac.exe", "-2147483648", 1, "1"},
      {"Trivasto.exe", "-5", 0, "-5"},
      {"Trivasto_hlidac2.exe", "5", 0, "5"},  // another name is another program
      {"Trivasto.exe", "abc", 0, "abc"},
  };
  for (const auto& p : pripady) {
    SCOPED_TRACE(std::string(p.Exe) + " " + p.Hodnota);
    Spustit_Jako(p.Exe);
    Zapsat(zaklad + sekce + C("Doba nečinnosti=") + p.Hodnota + "\r\n");
    Nacti_Ini("DATA");
    EXPECT_EQ(Ini.Doba_Necinnosti, p.Limit);
    EXPECT_EQ(Obsah(), zaklad + sekce + C("Doba nečinnosti=") + p.Po + "\r\n");
  }
}

TEST_F(KonfiguraceTest, RefreshOnlyForTheResidentProgram) {
  const std::string program = "[" + Pc() + " - TRIVASTO_REZIDENT.EXE]\r\n";
  struct {
    const char* Exe;
    const char* V_Souboru;  // nullptr: no key
    int32_t Refresh;
    const char* Po;
  } pripady[] = {
      {"Trivasto_rezident.exe", nullptr, 5, "Refresh=5\r\n"},
      {"Trivasto_rezident.exe", "Refresh=0\r\n", 5, "Refresh=0\r\n"},  // 5 in memory only
      {"Trivasto_rezident.exe", "Refresh=30\r\n", 30, "Refresh=30\r\n"},
      {"Trivasto_kontrolor.exe", nullptr, 0, nullptr},
  };
  for (const auto& p : pripady) {
    SCOPED_TRACE(std::string(p.Exe) + (p.V_Souboru ? p.V_Souboru : ""));
    Spustit_Jako(p.Exe);
    // Without a key the file starts empty, which makes the load write the defaults; for the
    // resident program these must include its section.
    Zapsat(p.V_Souboru ? program + p.V_Souboru : "");
    Nacti_Ini("");
    EXPECT_EQ(Ini.Refresh, p.Refresh);
    EXPECT_EQ(Ini.Doba_Necinnosti, 0);
    const size_t kde = Obsah().find(program);
    if (p.Po) {
      ASSERT_NE(kde, std::string::npos);
      // Compares the text right behind the section header, so Refresh has to be the first key
      // there.
      EXPECT_EQ(Obsah().substr(kde + program.size(), std::string(p.Po).size()), p.Po);
    } else {
      EXPECT_EQ(kde, std::string::npos);
    }
  }
}

TEST_F(KonfiguraceTest, WindowSectionsPerJobAndPerComputer) {
  // Job names as the command line lets them through.
  const char* jmena[] = {"DATA",  "záloha dat", "a\"b", "c\\d",
                         "100% ", " x ",        "[z]",  "ŽLUŤOUČKÝ kůň"};
  // Each job gets a different position, so reading the section of another job would show up as a
  // wrong number.
  int x = 1;
  for (const char* j : jmena) {
    SCOPED_TRACE(j);
    Spustit_Jako("Trivasto_hlidac.exe");
    Nacti_Ini(C(j));
    Ini.X = x;
    Ini.Y = -x;
    Uloz_Okno(C(j));
    // Quotes, backslashes, brackets and outer spaces belong to the name unchanged. The job [z]
    // gives a header with a bracket inside it, so the section name must not be cut at the first
    // closing bracket.
    const std::string sekce = Pc() + " - TRIVASTO_HLIDAC.EXE - " + Velka_Pismena(C(j)) + " - Okno";
    EXPECT_NE(Obsah().find("[" + sekce + "]\r\nX=" + std::to_string(x)), std::string::npos);
    // Cleared so that the values checked next must come from the file and not from memory.
    Ini.X = Ini.Y = 0;
    Nacti_Ini(C(j));
    EXPECT_EQ((std::tuple{Ini.X, Ini.Y}), (std::tuple{x, -x}));
    ++x;
  }
  // Every job kept its own position.
  Nacti_Ini("DATA");
  // DATA was saved first, with X = 1, and seven other jobs have been saved since.
  EXPECT_EQ(Ini.X, 1);

  // A per-computer program has one window, whatever job name it is given.
  Spustit_Jako("Trivasto_kontrolor.exe");
  Nacti_Ini("");
  Ini.X = 7;
  Ini.Y = 8;
  Uloz_Okno("cokoli");
  EXPECT_NE(Obsah().find("[" + Pc() + " - TRIVASTO_KONTROLOR.EXE - Okno]\r\nX=7\r\nY=8\r\n"),
            std::string::npos);
}

// Trivasto.dat as the family's writer makes it: K, K + n, then code + i * K per character.
std::string Soubor_Hesla(int32_t K, const std::string& Heslo) {
  std::string data;
  const auto slovo = [&data](uint32_t w) {
    // Writes the lowest byte first by shifting, so the result does not depend on the byte order of
    // the machine.
    for (int b = 0; b < 4; ++b) data += static_cast<char>(w >> (8 * b) & 0xFF);
  };
  slovo(static_cast<uint32_t>(K));
  slovo(static_cast<uint32_t>(K) + static_cast<uint32_t>(Heslo.size()));
  // Positions count from 1, and the sums are unsigned so that overflow wraps in a defined way. For
  // K = 5 and "abc" the words are 5, 8, 97 + 5 = 102, 98 + 10 = 108 and 99 + 15 = 114. The uint8_t
  // cast keeps a byte such as 0xFF at 255 instead of a negative number.
  for (size_t i = 1; i <= Heslo.size(); ++i)
    slovo(static_cast<uint8_t>(Heslo[i - 1]) + static_cast<uint32_t>(i) * static_cast<uint32_t>(K));
  return data;
}

TEST_F(KonfiguraceTest, PasswordFile) {
  const std::string bezne = Soubor_Hesla(1234567, C("Tajné heslo"));
  // Announces two thousand million characters while three follow; the reader must notice this from
  // the file's size.
  const std::string dlouhe_ohlaseni = Soubor_Hesla(5, "abc").substr(0, 4) +
                                      std::string("\x05\x94\x35\x77", 4) +  // 5 + 2e9
                                      Soubor_Hesla(5, "abc").substr(8);
  // Damaged files must give an empty password, not a part of one. In the wrap-around case K + 4 is
  // 0x80000000, beyond the signed range, and the length still has to come out as 4. The negative
  // length is 8 - 9 = -1.
  struct {
    const char* Co;
    std::string Obsah;
    std::string Heslo;
  } pripady[] = {
      {"K = 0 keeps the codes", std::string("\0\0\0\0\3\0\0\0a\0\0\0b\0\0\0\xE1\0\0\0", 20),
       C("abá")},
      {"usual", bezne, C("Tajné heslo")},
      {"wrap-around", Soubor_Hesla(INT32_MAX - 3, "x\x01\xFFz"), "x\x01\xFFz"},
      {"negative K", Soubor_Hesla(-977, "heslo"), "heslo"},
      {"trailing bytes ignored", bezne + "garbage", C("Tajné heslo")},
      {"empty file", "", ""},
      {"shorter than header", bezne.substr(0, 6), ""},
      {"only header, n = 0", Soubor_Hesla(9, ""), ""},
      {"negative n", Soubor_Hesla(9, "").substr(0, 4) + std::string("\x08\0\0\0", 4), ""},
      {"truncated body", bezne.substr(0, bezne.size() - 1), ""},
      {"two thousand million announced", dlouhe_ohlaseni, ""},
  };
  for (const auto& p : pripady) {
    test::Zapsat(adr_ / "Trivasto.dat", p.Obsah);
    EXPECT_EQ(Nacti_Heslo(), p.Heslo) << p.Co;
  }
  fs::remove(adr_ / "Trivasto.dat");
  EXPECT_EQ(Nacti_Heslo(), "");
  // A folder under the file's name exists but cannot be read as a file, which must count as no
  // password.
  fs::create_directory(adr_ / "Trivasto.dat");
  EXPECT_EQ(Nacti_Heslo(), "");
  fs::remove(adr_ / "Trivasto.dat");
  test::Zapsat(adr_ / "Trivasto.dat", bezne);
  Nacti_Ini("DATA");
  EXPECT_EQ(Ini.Databaze.Heslo, C("Tajné heslo"));
}

// The writer's bytes are the family's (files made by hand from the format), and what it
// writes the reader gives back, whatever the key; an old file stays when a write is refused.
TEST_F(KonfiguraceTest, PasswordFileIsWrittenInTheFamilysFormat) {
  // Fixed bytes guard against an error that writer and reader share. In the first row the second
  // word is 7 + 8 = 15 (0x0F), and the letter t, 0x74, becomes 0x74 + 7 = 0x7B.
  struct {
    uint32_t K;
    std::string Heslo;
    std::string Soubor;
  } zname[] = {
      {7, "trivasto",
       std::string("\x07\x00\x00\x00\x0F\x00\x00\x00\x7B\x00\x00\x00\x80\x00\x00\x00\x7E\x00\x00\x00"
                   "\x92\x00\x00\x00\x84\x00\x00\x00\x9D\x00\x00\x00\xA5\x00\x00\x00\xA7\x00\x00\x00",
                   40)},
      {1000000, C("Žluťoučký kůň"),
       std::string("\x40\x42\x0F\x00\x4D\x42\x0F\x00\xCE\x42\x0F\x00\xEC\x84\x1E\x00\x35\xC7\x2D\x00"
                   "\x9D\x09\x3D\x00\xAF\x4B\x4C\x00\xF5\x8D\x5B\x00\xA8\xD0\x6A\x00\x6B\x12\x7A\x00"
                   "\x3D\x55\x89\x00\xA0\x96\x98\x00\x2B\xD9\xA7\x00\xF9\x1B\xB7\x00\x32\x5E\xC6\x00",
                   60)},
      {1, "a", std::string("\x01\x00\x00\x00\x02\x00\x00\x00\x62\x00\x00\x00", 12)},
  };
  for (const auto& z : zname) {
    EXPECT_EQ(Obsah_Souboru_Hesla(z.Heslo, z.K), z.Soubor) << z.K;
    test::Zapsat(adr_ / "Trivasto.dat", z.Soubor);
    EXPECT_EQ(Nacti_Heslo(), z.Heslo) << z.K;
  }
  // With the largest signed key, the length word and the later characters pass the signed range;
  // the module and the local encoder must wrap alike.
  EXPECT_EQ(Obsah_Souboru_Hesla("x\x01\xFF", 0x7FFFFFFF), Soubor_Hesla(0x7FFFFFFF, "x\x01\xFF"));

  std::string duvod;
  // The last password has 256 characters, the longest accepted; 257 and an empty one are refused
  // further down.
  for (const std::string& heslo : {C("Tajné heslo"), std::string("p\"'; DROP \\ x"), std::string(256, 'h')}) {
    ASSERT_TRUE(Zapsat_Soubor_Hesla(heslo, duvod)) << duvod;
    EXPECT_EQ(Nacti_Heslo(), heslo);
  }
  // Refused: the file stays as it was, and no temporary file is left beside it.
  const std::string pred = test::Precist(adr_ / "Trivasto.dat");
  EXPECT_FALSE(Zapsat_Soubor_Hesla("", duvod));
  EXPECT_FALSE(Zapsat_Soubor_Hesla(std::string(257, 'h'), duvod));
  fs::permissions(adr_ / "Trivasto.dat", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  EXPECT_FALSE(Zapsat_Soubor_Hesla("jine", duvod));
  // The reason is searched for as plain UTF-8, without C(), unlike the passwords, which are
  // cp1250.
  EXPECT_NE(duvod.find("jen pro čtení"), std::string::npos) << duvod;
  EXPECT_EQ(test::Precist(adr_ / "Trivasto.dat"), pred);
  // Adds the owner's write bit and leaves the read bits as they are.
  fs::permissions(adr_ / "Trivasto.dat", fs::perms::owner_write, fs::perm_options::add);
  size_t souboru = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(adr_.Cesta())) ++souboru;
  // This test does not load the configuration, so Trivasto.dat must be the sole entry in the
  // folder.
  EXPECT_EQ(souboru, 1u);
}

TEST_F(KonfiguraceTest, UnreadableConfigurationGivesDefaultsAndIsLeftAlone) {
  // A folder in place of the file makes reading and writing fail for any user, root included,
  // which permission bits would not do.
  fs::create_directory(Ini_Cesta());
  Nacti_Ini("DATA");
  EXPECT_EQ(Ini.Min_Pocet_Zaloh, 10);
  EXPECT_EQ(Ini.Min_Pocet_Dnu_Zaloh, 30);
  EXPECT_EQ(Ini.Doba_Necinnosti, 1);
  // Saving the window position must also cope with the folder and not replace it with a file.
  Uloz_Okno("DATA");
  EXPECT_TRUE(fs::is_directory(Ini_Cesta()));
}

}  // namespace
