// The FTP wrapper against a real pyftpdlib server on loopback.

#include "update/FTP_Class.h"

#include <gtest/gtest.h>

#include "FTP_Class_Test.h"
#include "update/Knihovny_Aktualizace.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

TEST_F(FTPTest, ConnectResults) {
  T_FTP ftp(false);
  EXPECT_EQ(ftp.Connect({server_->Host(), kUzivatel, "spatne", "/upd/"}), 2);
  EXPECT_FALSE(ftp.Pripojeno());
  // The same object connects with a good login after the failure.
  EXPECT_EQ(ftp.Connect(Login()), 0);
  EXPECT_TRUE(ftp.Pripojeno());
  // A directory the server refuses: 3, and the wrapper is left disconnected.
  EXPECT_EQ(ftp.Connect(Login("/neni/")), 3);
  EXPECT_FALSE(ftp.Pripojeno());
  T_FTP_Soubory s;
  EXPECT_EQ(ftp.Seznam_Souboru(s), 2);
  // No server on the port, no host, and a host text that would change the URL.
  EXPECT_EQ(ftp.Connect({"127.0.0.1:1", kUzivatel, kHeslo, ""}), 2);
  EXPECT_EQ(ftp.Connect({"", kUzivatel, kHeslo, ""}), 2);
  EXPECT_EQ(ftp.Connect({"evil@" + server_->Host(), kUzivatel, kHeslo, ""}), 2);
  // Relative address and the login directory itself.
  EXPECT_EQ(ftp.Connect(Login("upd")), 0);
  ASSERT_EQ(ftp.Seznam_Souboru(s), 0);
  EXPECT_TRUE(T_FTP::Je_V_Seznamu("a.txt", s));
  EXPECT_EQ(ftp.Connect(Login("")), 0);
  ASSERT_EQ(ftp.Seznam_Adresaru(s), 0);
  EXPECT_TRUE(T_FTP::Je_V_Seznamu("upd", s));
}

// A server that accepts and never greets must not hold the caller: the connect time-out
// ends the attempt (after about five seconds).
TEST_F(FTPTest, SilentServerTimesOut) {
  Server ticho("testovaci_server.py", {"ticho"});
  T_FTP ftp(false);
  EXPECT_EQ(ftp.Connect({ticho.Host(), kUzivatel, kHeslo, "/upd/"}), 2);
  EXPECT_FALSE(ftp.Pripojeno());
}

// With "FTP TLS" the wrapper speaks only explicit FTPS and trusts only a server whose
// certificate the CA file vouches for. The server is named by its host name here: the
// Windows build's TLS (libcurl 7.88 on Schannel) matches only the DNS names of a
// certificate, never its IP addresses, so a TLS source given by its address cannot be
// verified there. Transfers over TLS are tested on Linux only: Wine's Schannel does not
// report the TLS close of a data connection, which libcurl then takes for a cut-off
// transfer, although the server sends it (checked with Python's ssl module).
TEST_F(FTPTest, TlsConnectTrustsOnlyTheCertificateOfTheCaFile) {
  fs::create_directory(tmp_ / "dobry");
  fs::create_directory(tmp_ / "cizi");
  const Certifikat dobry(tmp_ / "dobry"), cizi(tmp_ / "cizi");
  auto tls = FTP_Server(koren_->Cesta(), {"--tls-cert", Cesta_Pro_Nastroj(dobry.cert), "--tls-key",
                                          Cesta_Pro_Nastroj(dobry.klic)});
  const T_FTP_Login l{"localhost:" + std::to_string(tls->Port()), kUzivatel, kHeslo, "/upd/"};
  T_FTP ftp(false);
  EXPECT_EQ(ftp.Connect(l), 2);  // plain FTP: the server insists on TLS

  Nastaveni("FTP TLS", "1");
  Nastaveni("FTP CA soubor", dobry.ca.string());
  EXPECT_EQ(ftp.Connect(l), 0);
  EXPECT_TRUE(ftp.Pripojeno());
  Nastaveni("FTP CA soubor", cizi.ca.string());
  EXPECT_EQ(ftp.Connect(l), 2);  // a certificate the CA file does not vouch for
  Nastaveni("FTP CA soubor", dobry.ca.string());
  EXPECT_EQ(ftp.Connect({"localhost:" + std::to_string(server_->Port()), kUzivatel, kHeslo, "/upd/"}),
            2);  // a server without TLS
}

// The CA file is opened by its UTF-8 name, Czech letters included: the Windows build's
// libcurl takes file names as Unicode (with the machine's ANSI code page they would be
// lost, and every TLS attempt would fail for an unreadable CA file). Told apart by
// libcurl's own result: a CA file that cannot be read, or any other outcome.
TEST_F(FTPTest, CaFileUnderACzechFolderIsRead) {
  fs::create_directory(tmp_ / "dobry");
  const Certifikat dobry(tmp_ / "dobry");
  const fs::path ceska = tmp_.Cesta() / fs::path(u8"žluťoučký kůň");
  fs::create_directory(ceska);
  fs::copy_file(dobry.ca, ceska / "ca.pem");
  auto tls = FTP_Server(koren_->Cesta(), {"--tls-cert", Cesta_Pro_Nastroj(dobry.cert), "--tls-key",
                                          Cesta_Pro_Nastroj(dobry.klic)});
  // The library the program itself loads.
  const TCurl* K = Curl();
  ASSERT_NE(K, nullptr);
  auto Pripojit = [&](const fs::path& Ca) {
    const std::u8string ca = Ca.u8string();
    const std::string ca8(ca.begin(), ca.end());
    const std::string url = "ftp://localhost:" + std::to_string(tls->Port()) + "/upd/";
    CURL* h = K->easy_init();
    K->easy_setopt(h, CURLOPT_URL, url.c_str());
    K->easy_setopt(h, CURLOPT_USERNAME, kUzivatel);
    K->easy_setopt(h, CURLOPT_PASSWORD, kHeslo);
    K->easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    K->easy_setopt(h, CURLOPT_CAINFO, ca8.c_str());
    K->easy_setopt(h, CURLOPT_DIRLISTONLY, 1L);
    K->easy_setopt(h, CURLOPT_TIMEOUT, 30L);
    K->easy_setopt(h, CURLOPT_WRITEFUNCTION, +[](char*, size_t a, size_t b, void*) { return a * b; });
    const CURLcode r = K->easy_perform(h);
    K->easy_cleanup(h);
    return r;
  };
  EXPECT_EQ(Pripojit(ceska / "chybi.pem"), CURLE_SSL_CACERT_BADFILE);
  EXPECT_NE(Pripojit(ceska / "ca.pem"), CURLE_SSL_CACERT_BADFILE);
}

// A download never outgrows its cap, and a failed one leaves nothing behind.
TEST_F(FTPTest, DownloadStopsAtItsCap) {
  T_FTP ftp(false);
  ASSERT_EQ(ftp.Connect(Login()), 0);
  EXPECT_EQ(ftp.Download("a.txt", (A() / "a.txt").string(), 10, 9), 1);
  EXPECT_FALSE(fs::exists(A() / "a.txt"));
  EXPECT_EQ(ftp.Download("a.txt", (A() / "a.txt").string(), 10, 10), 0);
  // Without an announced size the setting caps it.
  Nastaveni("FTP max. soubor", "5");
  ASSERT_EQ(ftp.Connect(Login()), 0);
  EXPECT_EQ(ftp.Download("a.txt", (A() / "b.txt").string(), 0), 1);
  EXPECT_FALSE(fs::exists(A() / "b.txt"));
}

TEST_F(FTPTest, ListingSplitsFilesWithSizesFromDirectories) {
  T_FTP ftp(false);
  ASSERT_EQ(ftp.Connect(Login()), 0);
  T_FTP_Soubory soubory, adresare;
  ASSERT_EQ(ftp.Seznam_Souboru(soubory), 0);
  ASSERT_EQ(ftp.Seznam_Adresaru(adresare), 0);
  std::map<std::string, int64_t> f, d;
  for (auto& s : soubory) f[s.Nazev] = s.Velikost;
  for (auto& s : adresare) d[s.Nazev] = s.Velikost;
  const std::map<std::string, int64_t> cekane_f = {{"a.txt", 10},
                                                    {"b.txt", 0},
                                                    {"velky.bin", 3221225472ll},
                                                    {Utf8_Na_Cp1250("žluťoučký.txt"), 3}};
  // A name whose size reply is no number counts as having no size.
  const std::map<std::string, int64_t> cekane_d = {{"log", 0}, {"divna.txt", 0}};
  EXPECT_EQ(f, cekane_f);
  EXPECT_EQ(d, cekane_d);
  EXPECT_FALSE(T_FTP::Je_V_Seznamu("A.TXT", soubory));  // names compare exactly
}

TEST_F(FTPTest, DownloadReplacesLocalFileAndReportsFailure) {
  T_FTP ftp(false);
  ASSERT_EQ(ftp.Connect(Login()), 0);
  const fs::path cil = A() / "a.txt";
  Zapsat(cil, "stary obsah, delsi nez novy");
  EXPECT_EQ(ftp.Download("a.txt", cil.string(), 10), 0);
  EXPECT_EQ(Precist(cil), "0123456789");
  EXPECT_EQ(ftp.Download(Utf8_Na_Cp1250("žluťoučký.txt"), (A() / "z.txt").string(), 3), 0);
  EXPECT_EQ(Precist(A() / "z.txt"), "kun");
  EXPECT_EQ(ftp.Download("neni.txt", (A() / "neni.txt").string(), 0), 1);
  EXPECT_EQ(ftp.Download("a.txt", (A() / "neni-adresar" / "a.txt").string(), 0), 1);
  // The connection survives a failed transfer.
  EXPECT_EQ(ftp.Download("b.txt", (A() / "b.txt").string(), 0), 0);
  EXPECT_TRUE(fs::exists(A() / "b.txt"));
  ftp.Disconnect();
  EXPECT_EQ(ftp.Download("a.txt", cil.string(), 0), 1);
}

TEST_F(FTPTest, UploadReplacesRemoteFileAndDirectoriesChange) {
  T_FTP ftp(false);
  ASSERT_EQ(ftp.Connect(Login()), 0);
  ASSERT_TRUE(ftp.Zmenit_Adresar("log"));
  Zapsat(A() / "x.log", "prvni");
  EXPECT_EQ(ftp.Upload((A() / "x.log").string(), "PC_ftp.log", 5), 0);
  Zapsat(A() / "x.log", "druhy");
  EXPECT_EQ(ftp.Upload((A() / "x.log").string(), "PC_ftp.log", 5), 0);
  EXPECT_EQ(Precist(Upd() / "log" / "PC_ftp.log"), "druhy");
  EXPECT_EQ(ftp.Upload((A() / "neni.log").string(), "y.log", 0), 1);
  EXPECT_FALSE(fs::exists(Upd() / "log" / "y.log"));

  EXPECT_FALSE(ftp.Zmenit_Adresar("neni"));  // refused: the directory stays
  ASSERT_TRUE(ftp.Zmenit_Adresar(".."));
  T_FTP_Soubory s;
  ASSERT_EQ(ftp.Seznam_Souboru(s), 0);
  EXPECT_TRUE(T_FTP::Je_V_Seznamu("a.txt", s));

  EXPECT_TRUE(ftp.Vytvorit_Vzdaleny_Adresar("novy"));
  EXPECT_TRUE(fs::is_directory(Upd() / "novy"));
  EXPECT_FALSE(ftp.Vytvorit_Vzdaleny_Adresar("../utek"));
  fs::remove(Upd() / "novy");
  fs::remove(Upd() / "log" / "PC_ftp.log");
}

TEST(FTPHeslo, DecodesFourDigitsPerCharacter) {
  struct Pripad {
    std::string text;
    int posun, delitel;
    std::string heslo;
  } pripady[] = {
      {"0072010101080108", 0, 1, "Hell"},
      {Zakodovat("Abc", 17, 3), 17, 3, "Abc"},
      {"0131", 0, 2, "A"},                          // integer division
      {"0200", 0, 1, std::string(1, '\xC8')},       // cp1250 Č
      {"12345", 0, 1, ""},                          // five digits
      {"007", 0, 1, ""},
      {"", 0, 1, ""},
      {"0065x0660066", 0, 1, "A"},                  // stops at a group that is no number
      {"006500000066", 0, 1, "A"},                  // "0000" is no number either
      {"006502560066", 0, 1, "A"},                  // code beyond 255
      {"00850010", 20, 1, "A"},                     // code below 1
      {"0065", 0, 0, ""},                           // a zero divisor decodes nothing
  };
  for (const auto& p : pripady)
    EXPECT_EQ(T_FTP::Dekodovat_Heslo(p.text, p.posun, p.delitel), p.heslo) << p.text;
}

TEST_F(FTPTest, LoginsFromIniSectionsWithDecodedPasswords) {
  Nastaveni("Heslo posun", "7");
  Nastaveni("Heslo dělitel", "2");
  const fs::path ini = A() / "ftp.ini";
  Zapsat(ini, "[ftp server]\r\nhost=h1\r\nuser=u1\r\npassword=" + Zakodovat("p1", 7, 2) +
                  "\r\naddress=/a/\r\n[ftp server 0]\r\nhost=h2\r\nuser=u2\r\n"
                  "[ftp server 1]\r\nhost=h3\r\n[soft update]\r\nhost=h4\r\n");
  T_FTP_Loginy l;
  T_FTP::Nacist_Loginy(ini.string(), "ftp server", l);
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].host, "h1");
  EXPECT_EQ(l[0].user, "u1");
  EXPECT_EQ(l[0].password, "p1");
  EXPECT_EQ(l[0].address, "/a/");
  EXPECT_EQ(l[1].host, "h2");
  EXPECT_EQ(l[1].password, "");
  // The empty section name means "ftp server" and only then the fall-backs.
  T_FTP::Nacist_Loginy(ini.string(), "", l);
  EXPECT_EQ(l.size(), 2u);

  Zapsat(ini, "[ftp server]\r\nhost=\r\nuser=x\r\n[soft update]\r\nhost=h4\r\n");
  T_FTP::Nacist_Loginy(ini.string(), "", l);
  ASSERT_EQ(l.size(), 1u);
  EXPECT_EQ(l[0].host, "h4");
  T_FTP::Nacist_Loginy(ini.string(), "ftp server", l);
  EXPECT_TRUE(l.empty());
  T_FTP::Nacist_Loginy((A() / "neni.ini").string(), "", l);
  EXPECT_TRUE(l.empty());
}

TEST(FTPZkratit, ShortensBetweenFirstAndLastSeparator) {
  EXPECT_EQ(T_FTP::Zkratit_Cestu("Soubor /a/b/c.txt..."), "Soubor /.../c.txt...");
  EXPECT_EQ(T_FTP::Zkratit_Cestu("Soubor a/c.txt"), "Soubor a/c.txt");
  EXPECT_EQ(T_FTP::Zkratit_Cestu("Soubor c.txt"), "Soubor c.txt");
}

}  // namespace
