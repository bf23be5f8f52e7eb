// The update log: header, entries, archiving, the IP-information lookup and the upload
// into the server's log folder.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Aktualizace_Log_Test.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

TEST(LogDatum, DateTextsAreYearMonthDay) {
  EXPECT_EQ(Datum_RRRR_MM_DD(Kodovat_DatumCas(2024, 3, 7, 0, 0, 0, 0)), "2024-03-07");
  // Years below 1000 are padded to four digits, and a value that is no date gives zeros instead of
  // failing.
  EXPECT_EQ(Datum_RRRR_MM_DD(Kodovat_DatumCas(33, 12, 31, 0, 0, 0, 0)), "0033-12-31");
  EXPECT_EQ(Datum_RRRR_MM_DD(std::numeric_limits<double>::quiet_NaN()), "0000-00-00");
  EXPECT_EQ(Datum_Cas_RRRR_MM_DD(Ted_Testu()), "2024-03-07 09:05:03");
}

TEST_F(LogTest, HeaderEntriesAndBlockEndInCp1250) {
  // Capitals in the key and blanks around the city are deliberate: the header below expects plain
  // "Brno".
  auto json = Json("{\n  \"IP\": \"203.0.113.5\",\n  \"city\": \"  Brno \",\n  \"org\": \"x\"\n}");
  T_Aktualizace_Software a(false);
  T_Aktualizace_Software_Logovani& log = *a.Logovani;
  EXPECT_EQ(log.Zapsat("nic"), 1);  // no block yet
  EXPECT_EQ(log.Zahajit(), 0);
  EXPECT_EQ(fs::path(Cp1250_Na_Utf8(log.Soubor_Logu())), Log());  // whichever separators
  EXPECT_EQ(log.Zapsat(CZ("Spuštěn test aktualizace")), 0);
  log.Ukoncit();  // no server: nothing is uploaded and the block stays open
  EXPECT_EQ(log.Zapsat("dal"), 0);
  // The file is compared as raw Cp1250 bytes, where \x95 is the bullet before each entry. The
  // empty line in the expected text stands where Ukoncit was called between the two entries.
  const std::string bod = "     \x95 2024-03-07 09:05:03     ";
  EXPECT_EQ(Precist(Log()), Hlavicka("203.0.113.5", "Brno") + bod + CZ("Spuštěn test aktualizace") +
                                "\r\n\r\n" + bod + "dal\r\n");
  // The download of the document leaves nothing behind.
  for (const auto& e : fs::directory_iterator(tmp_ / "t"))
    EXPECT_NE(e.path().filename().string().rfind("_of_ip_addr_", 0), 0u) << e.path();
}

TEST_F(LogTest, HeaderValuesEmptyWithoutService) {
  T_Aktualizace_Software a(false);
  a.Logovani->Zahajit();
  EXPECT_EQ(Precist(Log()), Hlavicka("", ""));
  // A service that does not answer gives the same.
  Nastaveni("IP služba", "http://127.0.0.1:1");
  // The failed lookup does not stop Zahajit, which appends a second header to the same file.
  a.Logovani->Zahajit();
  EXPECT_EQ(Precist(Log()), Hlavicka("", "") + Hlavicka("", ""));
}

TEST_F(LogTest, IpDocumentGoesToFirstFreeTemporaryName) {
  auto json = Json("{\"ip\": \"198.51.100.7\", \"city\": \"Ostrava\"}");
  // The first three candidate names are taken, two by files and one by a directory, so the lookup
  // has to go on to number 3 and leave what it found untouched.
  Zapsat(tmp_ / "t" / "_of_ip_addr_.tmp", "cizi 0");
  Zapsat(tmp_ / "t" / "_of_ip_addr_1.tmp", "cizi 1");
  fs::create_directory(tmp_ / "t" / "_of_ip_addr_2.tmp");
  T_Aktualizace_Software a(false);
  const auto [ip, mesto] = a.Logovani->Externi_IP();
  EXPECT_EQ(ip, "198.51.100.7");
  EXPECT_EQ(mesto, "Ostrava");
  EXPECT_EQ(Precist(tmp_ / "t" / "_of_ip_addr_.tmp"), "cizi 0");
  EXPECT_EQ(Precist(tmp_ / "t" / "_of_ip_addr_1.tmp"), "cizi 1");
  EXPECT_TRUE(fs::is_directory(tmp_ / "t" / "_of_ip_addr_2.tmp"));
  EXPECT_FALSE(fs::exists(tmp_ / "t" / "_of_ip_addr_3.tmp"));  // used and removed again
}

// The service's values go into the uploaded log's header as one line each: control
// bytes become blanks, the length is capped, and an address must be an IP address.
TEST_F(LogTest, ServiceValuesAreCleanedBeforeTheHeader) {
  auto json = Json("{}");
  const std::string dlouhe(200, 'x');
  // Each control byte becomes one blank and blanks are not merged, so CR LF before five blanks
  // gives seven. At the end of a value they are trimmed, which keeps the first address valid;
  // inside one they leave two addresses in one text, which is rejected as a whole. A rejected
  // address does not affect the city.
  const struct {
    const char* jmeno;
    std::string dokument, ip, mesto;
  } pripady[] = {
      {"CR LF inside the values",
       "{\"ip\": \"203.0.113.5\r\n\", \"city\": \"Brno\r\n     \x95 2024-01-01 00:00:00     podvrh\"}",
       "203.0.113.5", "Brno" + std::string(2 + 5, ' ') + "\x95 2024-01-01 00:00:00     podvrh"},
      {"long city", "{\"ip\": \"2001:db8::1\", \"city\": \"" + dlouhe + "\"}", "2001:db8::1",
       std::string(64, 'x')},
      {"address that is no address", "{\"ip\": \"203.0.113.5] [user: root\", \"city\": \"Ostrava\"}", "",
       "Ostrava"},
      {"host name as address", "{\"ip\": \"example.com\", \"city\": \"\"}", "", ""},
      {"address with a line inside", "{\"ip\": \"203.0.113.5\r\n1.2.3.4\", \"city\": \"Zl\xedn\"}", "",
       "Zl\xedn"},
  };
  for (const auto& p : pripady) {
    SCOPED_TRACE(p.jmeno);
    // The running server is given a new document for each case; removing the log as well leaves
    // exactly one header to compare.
    Zapsat(tmp_ / "ip.json", p.dokument);
    fs::remove(Log());
    T_Aktualizace_Software a(false);
    EXPECT_EQ(a.Logovani->Externi_IP(), std::make_pair(p.ip, p.mesto));
    a.Logovani->Zahajit();
    EXPECT_EQ(Precist(Log()), Hlavicka(p.ip, p.mesto));
  }
}

TEST(LogHodnota, ValueOfKeyIsTheNextQuotedText) {
  using L = T_Aktualizace_Software_Logovani;
  // The key is matched without regard to case, and blanks and tabs around the value are trimmed. A
  // number or a text without its closing quote gives an empty value.
  struct {
    const char* text;
    const char* hodnota;
  } pripady[] = {
      {"{\"ip\": \"1.2.3.4\"}", "1.2.3.4"},
      {"{\"IP\":\"1.2.3.4\"}", "1.2.3.4"},   // the key in capitals
      {"{\"ip\": \" \t1.2.3.4 \"}", "1.2.3.4"},
      {"{\"ip\": 5}", ""},                   // no quoted value behind it
      {"{\"ip\": \"5}", ""},
      {"{\"city\": \"x\"}", ""},
      {"", ""},
  };
  for (const auto& p : pripady) EXPECT_EQ(L::Hodnota_Klice("\"ip\":", p.text), p.hodnota) << p.text;
}

TEST_F(LogTest, ArchivesLogBeyondOneMillionBytes) {
  T_Aktualizace_Software a(false);
  fs::create_directories(Log().parent_path());
  // The archive name replaces the extension "log" with a number, so the log ending in _ftp.log
  // goes to _ftp.000.
  const std::string stem = (Log().parent_path() / Log().stem()).string() + ".";
  // Exactly 1000000 bytes is still within the limit, so the header is appended; one byte more
  // moves the log away.
  Zapsat(Log(), std::string(1000000, 'x'));
  EXPECT_EQ(a.Logovani->Zahajit(), 0);
  EXPECT_FALSE(fs::exists(stem + "000"));
  EXPECT_EQ(fs::file_size(Log()), 1000000 + Hlavicka("", "").size());

  Zapsat(Log(), std::string(1000001, 'x'));
  // With 000 taken, the archive has to go to 001 and the new log starts with its header alone.
  Zapsat(stem + "000", "starsi");
  EXPECT_EQ(a.Logovani->Zahajit(), 0);
  EXPECT_EQ(fs::file_size(stem + "001"), 1000001u);
  EXPECT_EQ(Precist(Log()), Hlavicka("", ""));

  // Occupies all three-digit numbers, after which the archive continues with the four digits of
  // 1000 instead of overwriting an old one.
  for (int n = 0; n < 1000; ++n) {
    char c[8];
    std::snprintf(c, sizeof c, "%03d", n);
    Zapsat(stem + c, "");
  }
  Zapsat(Log(), std::string(1000001, 'y'));
  EXPECT_EQ(a.Logovani->Zahajit(), 0);
  EXPECT_EQ(fs::file_size(stem + "1000"), 1000001u);
}

TEST_F(LogTest, BlockEndUploadsIntoServersLogFolder) {
  Docasny_Adresar koren;
  // Only "upd" has its log folder already; "bez" covers the case where Ukoncit must create it.
  fs::create_directories(koren.Cesta() / "upd" / "log");
  fs::create_directories(koren.Cesta() / "bez");
  auto server = FTP_Server(koren.Cesta());
  for (const char* adresar : {"upd", "bez"}) {
    SCOPED_TRACE(adresar);
    T_Aktualizace_Software a(false);
    ASSERT_EQ(a.Connect({server->Host(), kUzivatel, kHeslo, std::string("/") + adresar + "/"}), 0);
    a.Logovani->Zahajit();
    a.Logovani->Zapsat("radek");
    a.Logovani->Ukoncit();
    // A server without the folder gets it made.
    const fs::path nahrany = koren.Cesta() / adresar / "log" / Log().filename();
    ASSERT_TRUE(fs::exists(nahrany));
    EXPECT_EQ(Precist(nahrany), Precist(Log()));
    // After an upload the block is closed: the file name is cleared and Zapsat returns 1 again,
    // unlike Ukoncit without a server, which leaves the block open.
    EXPECT_TRUE(a.Logovani->Soubor_Logu().empty());
    EXPECT_EQ(a.Logovani->Zapsat("po konci"), 1);
    // The connection is back in the update directory.
    T_FTP_Soubory s;
    // The log folder is seen only from its parent, so finding it in the listing shows that the
    // connection did not stay inside it.
    ASSERT_EQ(a.Seznam_Adresaru(s), 0);
    EXPECT_TRUE(T_FTP::Je_V_Seznamu("log", s));
    // The next round then starts with a log of its own instead of appending to this one.
    fs::remove(Log());
  }
}

}  // namespace
