// How a session logs in and sets its connection up: the SQL mode the statements' literals
// need whatever the server's own, TLS with the certificate and host name checked, and
// only login methods that never give the password itself to the server.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/Nastroje.h"
#include "common/Pomocnik.h"
#include "common/Servery_Skriptu.h"
#include "sql/SQLUnit.h"
#include "sql/SQL_Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

namespace fs = std::filesystem;

// A server of this suite alone (scripts/mariadb.sh, a free loopback port): its global
// sql_mode has NO_BACKSLASH_ESCAPES and ANSI_QUOTES, it speaks TLS with a certificate for
// localhost and 127.0.0.1 from a CA of the suite, and it also listens on 127.0.0.2,
// a name that certificate does not hold. It ends by itself should the suite not stop it.
class Vlastni_Server : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    adresar_ = new test::Docasny_Adresar();
    fs::create_directory(*adresar_ / "ca");
    fs::create_directory(*adresar_ / "cizi");
    certifikat_ = new test::Certifikat(*adresar_ / "ca");
    cizi_ = new test::Certifikat(*adresar_ / "cizi");
    port_ = test::Mlcici_Port(false).Port();
    spusten_ = Skript("start") == 0;
  }
  static void TearDownTestSuite() {
    Skript("stop");
    delete cizi_;
    delete certifikat_;
    delete adresar_;
  }

  void SetUp() override {
    ASSERT_TRUE(spusten_) << test::Precist(*adresar_ / "srv" / "mariadbd.err");
    ASSERT_NO_FATAL_FAILURE(test::Nacist_Knihovnu());
    Lokalni_Server_Adresare_Jednotek = {Bez_Jednotek.Text()};
  }
  void TearDown() override {
    SQL_Zavrit(Relace);
    SQL_TLS = false;
    SQL_TLS_CA.clear();
    SQL_Verejny_Klic.clear();
  }

  static int Skript(const char* Prikaz) {
    const std::string Volby = "--sql-mode=NO_BACKSLASH_ESCAPES,ANSI_QUOTES,STRICT_TRANS_TABLES"
                              " --bind-address=127.0.0.1,127.0.0.2 --ssl-cert=" +
                              test::Cesta_Pro_Nastroj(certifikat_->cert) +
                              " --ssl-key=" + test::Cesta_Pro_Nastroj(certifikat_->klic);
    return test::Nastroj({"/usr/bin/env", "TRIVASTO_MARIADB_DIR=" + Srv(),
                          "TRIVASTO_MARIADB_PORT=" + std::to_string(port_),
                          "TRIVASTO_MARIADB_SOKET=" + Soket(),
                          "TRIVASTO_MARIADB_VOLBY=" + Volby, "TRIVASTO_MARIADB_DOBA=1200",
                          "/bin/bash", TRIVASTO_ZDROJ "/scripts/mariadb.sh", Prikaz},
                         300);
  }
  static std::string Srv() { return test::Cesta_Pro_Nastroj(*adresar_ / "srv"); }
  // Short whatever the folder's path (a socket's path holds at most 107 bytes).
  static std::string Soket() { return "/tmp/trivasto-vlastni-" + std::to_string(port_) + ".sock"; }
  // A statement as the server's root, through its socket.
  static int Jako_Root(const std::string& Dotaz) {
    return test::Nastroj({"/usr/bin/mariadb", "--no-defaults", "--protocol=socket",
                          "--socket=" + Soket(), "-uroot", "-e", Dotaz});
  }

  int32_t Otevrit(const std::string& Host, const std::string& User = test::kUzivatel,
                  const std::string& Heslo = test::kHeslo) {
    std::string Chyba;
    return SQL_Otevrit(Relace, Host, User, Heslo, "trivasto", port_, Chyba);
  }
  std::string Jedna_Hodnota(const std::string& Dotaz) {
    EXPECT_EQ(SQL_Dotaz(Relace, Dotaz), 0) << Dotaz << ": " << SQL_Text_Chyby(Relace);
    return test::Hodnota(Relace, 0, 0);
  }
  bool Sifrovano() const {
    return MySQL_TLS.mysql_get_ssl_cipher != nullptr && Relace.Spojeni != nullptr &&
           MySQL_TLS.mysql_get_ssl_cipher(Relace.Spojeni) != nullptr;
  }

  static inline test::Docasny_Adresar* adresar_ = nullptr;
  static inline test::Certifikat* certifikat_ = nullptr;
  static inline test::Certifikat* cizi_ = nullptr;  // of another CA
  static inline int32_t port_ = 0;
  static inline bool spusten_ = false;

  test::Docasny_Adresar Bez_Jednotek;
  TSQL Relace;
};

// The lookup of a job as the program writes it: double-quoted literals with backslash
// escapes. Under the server's NO_BACKSLASH_ESCAPES the name X" or 1=1 -- would read as
// the literal X\ and a condition that always holds; under ANSI_QUOTES every statement
// would fail. Both hold after the connection was lost and made again, too.
TEST_F(Vlastni_Server, LiteralsMeanWhatTheySayWhateverTheServersMode) {
  ASSERT_EQ(Otevrit(test::kHost), 0) << SQL_Text_Chyby(Relace);
  const std::string Globalni = Jedna_Hodnota("select @@GLOBAL.sql_mode");
  ASSERT_NE(Globalni.find("NO_BACKSLASH_ESCAPES"), std::string::npos) << Globalni;
  ASSERT_NE(Globalni.find("ANSI_QUOTES"), std::string::npos) << Globalni;
  test::Provest(Relace, "delete from trivasto where data_host='PC1'");
  test::Provest(Relace, "insert into trivasto (pc,data_name,data_host) values ('PC1','JINA','PC1')");

  struct TPripad {
    const char* Literal;  // as the program writes the job name
    const char* Ocekavano;  // the one row's data_name, or empty for none
  };
  const TPripad Pripady[] = {
      {R"("X\" or 1=1 -- ")", ""},     // the name X" or 1=1 --
      {R"("X\\\" or 1=1 -- ")", ""},  // the name X\" or 1=1 --
      {R"("JINA")", "JINA"},
  };
  for (int Kolo = 0; Kolo < 2; ++Kolo) {
    SCOPED_TRACE(Kolo == 0 ? "first connection" : "after the connection was lost");
    EXPECT_EQ(Jedna_Hodnota("select @@SESSION.sql_mode"), "STRICT_TRANS_TABLES");
    for (const TPripad& P : Pripady) {
      SCOPED_TRACE(P.Literal);
      const std::string Dotaz = std::string("select data_name from trivasto where UPPER(data_host)=\"PC1\" "
                                            "and UPPER(data_name)=") + P.Literal;
      ASSERT_EQ(SQL_Dotaz(Relace, Dotaz), 0) << SQL_Text_Chyby(Relace);
      EXPECT_EQ(Relace.Pocet_Radku, *P.Ocekavano ? 1 : 0);
      if (*P.Ocekavano) EXPECT_EQ(test::Hodnota(Relace, 0, 0), P.Ocekavano);
    }
    EXPECT_EQ(Jedna_Hodnota(R"(select "a\\b\"c'd")"), R"(a\b"c'd)");
    if (Kolo == 0) {
      // Another session ends this one's connection; the next statement makes it again.
      const std::string Id = Jedna_Hodnota("select connection_id()");
      TSQL Druha;
      std::string Chyba;
      ASSERT_EQ(SQL_Otevrit(Druha, test::kHost, test::kUzivatel, test::kHeslo, "trivasto", port_, Chyba), 0);
      test::Provest(Druha, "kill connection " + Id);
      SQL_Zavrit(Druha);
    }
  }
  EXPECT_NE(Jedna_Hodnota("select connection_id()"), "");
}

// With TLS required, a connection is made only to a server whose certificate a CA of the
// CA file vouches for under the name the session connects with; the library's reason
// comes with every refusal. Without TLS the connection stays plain, as before.
TEST_F(Vlastni_Server, TlsOnlyWithTheCertificateAndHostNameVerified) {
  struct TPripad {
    const char* Popis;
    bool TLS;
    bool Cizi_CA;
    std::string Host;
    int32_t Port;
    bool Spojeno;
  };
  const TPripad Pripady[] = {
      {"CA of another", true, true, test::Host_TLS(), port_, false},
      {"verified", true, false, test::Host_TLS(), port_, true},
      {"plain", false, false, test::kHost, port_, true},
      {"name not in the certificate", true, false, "127.0.0.2", port_, false},
      {"server without TLS", true, false, test::kHost, test::kPort, false},
  };
  for (const TPripad& P : Pripady) {
    SCOPED_TRACE(P.Popis);
    if (P.Cizi_CA && !test::TLS_Overuje_Vydavatele()) continue;
    SQL_TLS = P.TLS;
    const test::Duvera_CA Duvera((P.Cizi_CA ? cizi_ : certifikat_)->ca);
    SQL_TLS_CA = Utf8_Na_Cp1250(Duvera.Nastaveni());
    std::string Chyba;
    const int32_t r = SQL_Otevrit(Relace, P.Host, test::kUzivatel, test::kHeslo, "trivasto", P.Port, Chyba);
    if (P.Spojeno) {
      ASSERT_EQ(r, 0) << Chyba << " / " << SQL_Text_Chyby(Relace);
      EXPECT_EQ(Sifrovano(), P.TLS);
      EXPECT_EQ(Jedna_Hodnota("select 1"), "1");
    } else {
      EXPECT_NE(r, 0);
      EXPECT_FALSE(SQL_Je_Otevreno(Relace));
      EXPECT_NE(SQL_Text_Chyby(Relace), "");
    }
    SQL_Zavrit(Relace);
  }
}

// MariaDB's ed25519 signs the server's challenge: allowed without TLS.
TEST_F(Vlastni_Server, Ed25519AccountLogsInWithoutTls) {
  ASSERT_EQ(Jako_Root("INSTALL SONAME 'auth_ed25519'; "
                      "CREATE OR REPLACE USER 'ed'@'%' IDENTIFIED VIA ed25519 USING PASSWORD('ed-heslo'); "
                      "GRANT ALL ON `trivasto%`.* TO 'ed'@'%'"),
            0);
  EXPECT_EQ(Otevrit(test::kHost, "ed", "ed-heslo"), 0) << SQL_Text_Chyby(Relace);
  SQL_Zavrit(Relace);
  EXPECT_NE(Otevrit(test::kHost, "ed", "jine-heslo"), 0);
}

// A fake server that asks for a method which would give it the password (in clear, or
// encrypted to an RSA key it hands out itself) and records everything the client sends,
// with what any RSA-encrypted part decrypts to under its own key.
class Falesny_Server : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(test::Nacist_Knihovnu());
    Lokalni_Server_Adresare_Jednotek = {Bez_Jednotek.Text()};
    server_ = std::make_unique<test::Server>(
        "testovaci_server.py",
        std::vector<std::string>{"mysql", "--metoda", GetParam(), "--zaznam", test::Cesta_Pro_Nastroj(Zaznam())});
    ASSERT_NE(server_->Port(), 0);
  }
  void TearDown() override {
    SQL_Zavrit(Relace);
    SQL_TLS = false;
    SQL_TLS_CA.clear();
    SQL_Verejny_Klic.clear();
  }

  fs::path Zaznam() const { return Adresar / "zaznam.bin"; }
  int32_t Otevrit() {
    std::string Chyba;
    return SQL_Otevrit(Relace, test::kHost, "hlidac", kHeslo, "trivasto", server_->Port(), Chyba);
  }
  bool Heslo_Venku() const { return test::Precist(Zaznam()).find(kHeslo) != std::string::npos; }

  static inline const std::string kHeslo = "Heslo-Nesmi-Ven-7";
  test::Docasny_Adresar Adresar;
  test::Docasny_Adresar Bez_Jednotek;
  std::unique_ptr<test::Server> server_;
  TSQL Relace;
};

// The fixture sees what a client that lets the server choose does: the SHA-256 methods
// take the key the fake server hands out, and sha256_password sends the password
// encrypted to it. (Under Wine the caching_sha2_password plugin cannot use the key it
// was given and stops there.)
TEST_P(Falesny_Server, LibraryLeftToItselfGivesThePasswordAway) {
  const std::string Metoda = GetParam();
  if (Metoda == "mysql_clear_password")
    GTEST_SKIP() << "the plugin is not shipped with the Windows program; its refusal is tested below";
  MYSQL* h = MySQL.mysql_init(nullptr);
  ASSERT_NE(h, nullptr);
  unsigned int Limit = 10;
  MySQL.mysql_options(h, MYSQL_OPT_CONNECT_TIMEOUT, &Limit);
  MySQL.mysql_options(h, MYSQL_OPT_READ_TIMEOUT, &Limit);
  // The library's plugins where the program keeps them.
  if (!MySQL_Adresar_Modulu.empty())
    MySQL.mysql_options(h, MYSQL_PLUGIN_DIR, MySQL_Adresar_Modulu.c_str());
  MySQL.mysql_real_connect(h, test::kHost.c_str(), "hlidac", kHeslo.c_str(), nullptr,
                           static_cast<unsigned int>(server_->Port()), nullptr, 0);
  MySQL.mysql_close(h);
  EXPECT_NE(test::Precist(Zaznam()).find("\nKLIC\n"), std::string::npos) << test::Precist(Zaznam());
  if (Metoda == "sha256_password") EXPECT_TRUE(Heslo_Venku()) << test::Precist(Zaznam());
}

// The session refuses the method whatever its settings allow otherwise: the SHA-256 ones
// encrypt to the configured key (which the fake server cannot undo), and with TLS
// required a server without it gets nothing at all.
TEST_P(Falesny_Server, SessionNeverGivesThePasswordAway) {
  const fs::path Cizi = Adresar / "verejny.pem";
  ASSERT_EQ(test::Nastroj({"/bin/sh", "-c",
                           "openssl genpkey -algorithm RSA -pkeyopt rsa_keygen_bits:2048 2>/dev/null | "
                           "openssl pkey -pubout -out " + test::Uvozovky(test::Cesta_Pro_Nastroj(Cizi))}),
            0);
  struct TPripad {
    const char* Popis;
    bool TLS;
    std::string Klic;
  };
  const TPripad Pripady[] = {
      {"plain, no key", false, ""},
      {"plain, the server's key given", false, Utf8_Na_Cp1250(Cizi.string())},
      {"TLS required", true, ""},
      {"key file missing", false, Utf8_Na_Cp1250((Adresar / "chybi.pem").string())},
  };
  for (const TPripad& P : Pripady) {
    SCOPED_TRACE(P.Popis);
    SQL_TLS = P.TLS;
    SQL_Verejny_Klic = P.Klic;
    EXPECT_NE(Otevrit(), 0);
    EXPECT_EQ(test::Precist(Zaznam()).find("\nKLIC\n"), std::string::npos) << "the server's own key was taken";
    const std::string Text = SQL_Text_Chyby(Relace);
    EXPECT_NE(Text, "");
    if (P.Popis == std::string("key file missing")) EXPECT_NE(Text.find("chybi.pem"), std::string::npos) << Text;
    SQL_Zavrit(Relace);
  }
  const std::string Zaznam_Textem = test::Precist(Zaznam());
  EXPECT_NE(Zaznam_Textem.find("ZADOST"), std::string::npos) << "the fake server was never asked";
  EXPECT_EQ(Zaznam_Textem.find(kHeslo), std::string::npos) << Zaznam_Textem;
  EXPECT_EQ(Zaznam_Textem.find("ROZSIFROVANO"), std::string::npos) << Zaznam_Textem;
  EXPECT_EQ(Zaznam_Textem.find("\nKLIC\n"), std::string::npos) << "the server's own key was taken";
}

// A server that refuses the session's SQL mode: the connection is not used, the opening
// fails like a database that cannot be selected, with the server's text.
TEST(Nastaveni_Spojeni, RefusedSqlModeLeavesNoSessionOpen) {
  ASSERT_NO_FATAL_FAILURE(test::Nacist_Knihovnu());
  test::Docasny_Adresar Adresar;
  test::Server Server("testovaci_server.py",
                      {"mysql", "--metoda", "mysql_native_password", "--zaznam",
                       test::Cesta_Pro_Nastroj(Adresar / "zaznam.bin")});
  ASSERT_NE(Server.Port(), 0);
  TSQL Relace;
  std::string Chyba;
  EXPECT_EQ(SQL_Otevrit(Relace, test::kHost, "hlidac", "heslo", "trivasto", Server.Port(), Chyba), 101);
  EXPECT_EQ(Chyba, "Variable 'sql_mode' can't be set here");
  EXPECT_EQ(SQL_Text_Chyby(Relace), Chyba);
  EXPECT_FALSE(SQL_Je_Otevreno(Relace));
  EXPECT_EQ(Relace.Spojeni, nullptr);
  EXPECT_EQ(SQL_Dotaz(Relace, "select 1"), 1);
  SQL_Zavrit(Relace);
}

INSTANTIATE_TEST_SUITE_P(Metody, Falesny_Server,
                         ::testing::Values("mysql_clear_password", "sha256_password",
                                           "caching_sha2_password"));

}  // namespace
