// How a session logs in and sets its connection up: the SQL mode the statements' literals
// need whatever the server's own, TLS with the certificate and host name checked, and
// only login methods that never give the password itself to the server.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

#include "common/Nastroje.h"
#include "common/Pomocnik.h"
#include "common/Proces.h"
#include "common/Servery_Skriptu.h"
#include "sql/SQLUnit.h"
#include "sql/SQL_Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

namespace fs = std::filesystem;

// The suite's own server and the fake one listen here, whichever address the shared one has.
const std::string kAdresa = test::kLoopback;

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
  ASSERT_EQ(Otevrit(kAdresa), 0) << SQL_Text_Chyby(Relace);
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
      ASSERT_EQ(SQL_Otevrit(Druha, kAdresa, test::kUzivatel, test::kHeslo, "trivasto", port_, Chyba), 0);
      test::Provest(Druha, "kill connection " + Id);
      SQL_Zavrit(Druha);
    }
  }
  EXPECT_NE(Jedna_Hodnota("select connection_id()"), "");
}

// The combination modes switch ANSI_QUOTES on again for as long as their own word stands
// in the list; a new session has neither flag whatever the global mode, keeps the rest
// of it, and reads a double-quoted literal with backslash escapes as written, also on a
// connection made again. (What each mode expands to is the server's, MariaDB 10.11.)
TEST_F(Vlastni_Server, CombinationModesLeaveNeitherFlagInTheSession) {
  ASSERT_EQ(Otevrit(kAdresa), 0) << SQL_Text_Chyby(Relace);
  const std::string Puvodni = Jedna_Hodnota("select @@GLOBAL.sql_mode");
  SQL_Zavrit(Relace);
  struct TObnovit {  // the suite's global mode comes back whatever the cases did
    std::string Rezim;
    ~TObnovit() { Jako_Root("SET GLOBAL sql_mode='" + Rezim + "'"); }
  } Obnovit{Puvodni};

  struct TPripad {
    const char* Globalni;
    const char* Relace;  // the session's mode after the set-up
  };
  const TPripad Pripady[] = {
      {"ANSI", "REAL_AS_FLOAT,PIPES_AS_CONCAT,IGNORE_SPACE"},
      {"ORACLE", "PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,"
                 "NO_AUTO_CREATE_USER,SIMULTANEOUS_ASSIGNMENT"},
      {"MSSQL", "PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS"},
      {"DB2", "PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS"},
      {"POSTGRESQL", "PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS"},
      {"MAXDB", "PIPES_AS_CONCAT,IGNORE_SPACE,NO_KEY_OPTIONS,NO_TABLE_OPTIONS,NO_FIELD_OPTIONS,"
                "NO_AUTO_CREATE_USER"},
      {"ANSI,NO_BACKSLASH_ESCAPES", "REAL_AS_FLOAT,PIPES_AS_CONCAT,IGNORE_SPACE"},
  };
  for (const TPripad& P : Pripady) {
    SCOPED_TRACE(P.Globalni);
    ASSERT_EQ(Jako_Root(std::string("SET GLOBAL sql_mode='") + P.Globalni + "'"), 0);
    ASSERT_EQ(Otevrit(kAdresa), 0) << SQL_Text_Chyby(Relace);
    const std::string Globalni = Jedna_Hodnota("select @@GLOBAL.sql_mode");
    EXPECT_NE(Globalni.find("ANSI_QUOTES"), std::string::npos) << Globalni;
    for (int Kolo = 0; Kolo < 2; ++Kolo) {
      SCOPED_TRACE(Kolo == 0 ? "first connection" : "connection made again");
      EXPECT_EQ(Jedna_Hodnota("select @@SESSION.sql_mode"), P.Relace);
      EXPECT_EQ(Jedna_Hodnota(R"(select "a\\b\"c'd")"), R"(a\b"c'd)");
      if (Kolo == 0) {
        ASSERT_EQ(SQL_Obnovit_Spojeni(Relace), 0) << SQL_Text_Chyby(Relace);
      }
    }
    SQL_Zavrit(Relace);
  }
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
      {"plain", false, false, kAdresa, port_, true},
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

#ifdef _WIN32
// The Windows client library imports Windows' TLS (Schannel, secur32.dll) late: a
// connection without TLS leaves it out of the process, the first one with TLS loads it.
TEST_F(Vlastni_Server, SchannelLoadsWithTheFirstTlsConnectionOnly) {
  if (GetModuleHandleW(L"secur32.dll") != nullptr)
    GTEST_SKIP() << "an earlier test of this process spoke TLS";
  ASSERT_EQ(Otevrit(test::kHost), 0) << SQL_Text_Chyby(Relace);
  EXPECT_EQ(Jedna_Hodnota("select 1"), "1");
  EXPECT_FALSE(Sifrovano());
  EXPECT_EQ(GetModuleHandleW(L"secur32.dll"), nullptr);
  SQL_Zavrit(Relace);

  SQL_TLS = true;
  const test::Duvera_CA Duvera(certifikat_->ca);
  SQL_TLS_CA = Utf8_Na_Cp1250(Duvera.Nastaveni());
  ASSERT_EQ(Otevrit(test::Host_TLS()), 0) << SQL_Text_Chyby(Relace);
  EXPECT_TRUE(Sifrovano());
  EXPECT_EQ(Jedna_Hodnota("select 1"), "1");
  EXPECT_NE(GetModuleHandleW(L"secur32.dll"), nullptr);
}

// Windows' libraries that the client library loads late (TLS's secur32; its login plugins
// take bcrypt through the same hook) come from the system folder, never from the program's
// folder where someone has put a DLL of that name. Wine prefers its own built-in DLLs
// whatever lies where; told for one program to prefer a file it finds (as Windows does),
// a copy of this suite in a folder with such a DLL shows which one is taken. bcrypt itself
// cannot be shown so: Wine's own TLS libraries import it by name, and its system folder
// holds only a placeholder of it, which a preference for files would load.
TEST(Zasazena_Knihovna, LateImportsComeFromTheSystemFolderOnly) {
  const test::Docasny_Adresar Slozka;
  wchar_t vlastni[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, vlastni, MAX_PATH);
  ASSERT_TRUE(n > 0 && n < MAX_PATH);
  const fs::path program(vlastni);
  for (const fs::directory_entry& e : fs::directory_iterator(program.parent_path()))
    if (e.is_regular_file() && e.path().extension() == ".dll")
      fs::copy_file(e.path(), Slozka / e.path().filename().string());
  fs::copy(program.parent_path() / "hlidac_knihovny", Slozka / "hlidac_knihovny",
           fs::copy_options::recursive);
  const std::string kopie = "spojeni_zasazena.exe";
  fs::copy_file(program, Slozka / kopie);
  const std::wstring klic = L"Software\\Wine\\AppDefaults\\spojeni_zasazena.exe";

  const struct {
    const wchar_t* Knihovna;
    const char* Test;  // of this suite: it makes the library load the DLL
  } Pripady[] = {
      {L"secur32", "SchannelLoadsWithTheFirstTlsConnectionOnly"},
  };
  for (const auto& P : Pripady) {
    SCOPED_TRACE(P.Test);
    const fs::path dll = Slozka.Cesta() / (std::wstring(P.Knihovna) + L".dll");
    fs::copy_file(fs::u8path(TRIVASTO_ZASAZENA), dll, fs::copy_options::overwrite_existing);
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, (klic + L"\\DllOverrides").c_str(), 0, nullptr, 0,
                              KEY_SET_VALUE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    const wchar_t prednost[] = L"native,builtin";
    RegSetValueExW(h, P.Knihovna, 0, REG_SZ, reinterpret_cast<const BYTE*>(prednost), sizeof prednost);
    RegCloseKey(h);
    const int kod = test::Spustit_Program(
        {(Slozka / kopie).string(), std::string("--gtest_filter=Vlastni_Server.") + P.Test},
        Slozka.Cesta(), Slozka / "vystup.txt", Slozka / "chyby.txt", 300);
    RegDeleteTreeW(HKEY_CURRENT_USER, klic.c_str());

    const std::string vystup = test::Precist(Slozka / "vystup.txt");
    EXPECT_FALSE(fs::exists(fs::path(dll) += L".nactena")) << "the planted DLL was loaded";
    EXPECT_EQ(kod, 0) << vystup << test::Precist(Slozka / "chyby.txt");
    EXPECT_NE(vystup.find(std::string("[       OK ] Vlastni_Server.") + P.Test), std::string::npos) << vystup;
  }
}
#endif

// MariaDB's ed25519 signs the server's challenge: allowed without TLS.
TEST_F(Vlastni_Server, Ed25519AccountLogsInWithoutTls) {
  ASSERT_EQ(Jako_Root("INSTALL SONAME 'auth_ed25519'; "
                      "CREATE OR REPLACE USER 'ed'@'%' IDENTIFIED VIA ed25519 USING PASSWORD('ed-heslo'); "
                      "GRANT ALL ON `trivasto%`.* TO 'ed'@'%'"),
            0);
  EXPECT_EQ(Otevrit(kAdresa, "ed", "ed-heslo"), 0) << SQL_Text_Chyby(Relace);
  SQL_Zavrit(Relace);
  EXPECT_NE(Otevrit(kAdresa, "ed", "jine-heslo"), 0);
}

// A handle of the client library left to itself (only time-outs set, and the library's
// plugins where the program keeps them), after its connection attempt to a fake server;
// nullptr when the library made no handle.
MYSQL* Klient_Bez_Pravidel(int32_t Port, const std::string& Heslo) {
  MYSQL* h = MySQL.mysql_init(nullptr);
  if (h == nullptr) return nullptr;
  unsigned int Limit = 10;
  MySQL.mysql_options(h, MYSQL_OPT_CONNECT_TIMEOUT, &Limit);
  MySQL.mysql_options(h, MYSQL_OPT_READ_TIMEOUT, &Limit);
  if (!MySQL_Adresar_Modulu.empty())
    MySQL.mysql_options(h, MYSQL_PLUGIN_DIR, MySQL_Adresar_Modulu.c_str());
  MySQL.mysql_real_connect(h, kAdresa.c_str(), "hlidac", Heslo.c_str(), nullptr,
                           static_cast<unsigned int>(Port), nullptr, 0);
  return h;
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
    return SQL_Otevrit(Relace, kAdresa, "hlidac", kHeslo, "trivasto", server_->Port(), Chyba);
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
  MYSQL* h = Klient_Bez_Pravidel(server_->Port(), kHeslo);
  ASSERT_NE(h, nullptr);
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

// A fake server that takes any login and answers every statement with OK; its answers to
// the session's SQL mode come from the arguments (scripts/testovaci_server.py mysql).
std::unique_ptr<test::Server> Server_Rezimu(const test::Docasny_Adresar& Adresar,
                                            const std::vector<std::string>& Volby) {
  std::vector<std::string> Argumenty = {"mysql", "--metoda", "mysql_native_password", "--zaznam",
                                        test::Cesta_Pro_Nastroj(Adresar / "zaznam.bin")};
  Argumenty.insert(Argumenty.end(), Volby.begin(), Volby.end());
  return std::make_unique<test::Server>("testovaci_server.py", Argumenty);
}

// A server that refuses the session's SQL mode, or keeps one of the two flags in it (a
// combination mode not known to the program, a server that ignores the statement): the
// connection is not used, the opening fails like a database that cannot be selected,
// with the server's text or the mode it kept.
TEST(Nastaveni_Spojeni, RefusedSqlModeLeavesNoSessionOpen) {
  ASSERT_NO_FATAL_FAILURE(test::Nacist_Knihovnu());
  struct TPripad {
    const char* Popis;
    std::vector<std::string> Volby;
    std::string Chyba;  // the error text holds this
  };
  const TPripad Pripady[] = {
      {"the statement refused", {}, "Variable 'sql_mode' can't be set here"},
      {"ANSI_QUOTES kept", {"--rezim", "STRICT_TRANS_TABLES,ANSI_QUOTES,NEZNAMY"},
       "ANSI_QUOTES (STRICT_TRANS_TABLES,ANSI_QUOTES,NEZNAMY)"},
      {"NO_BACKSLASH_ESCAPES kept", {"--rezim", "NO_BACKSLASH_ESCAPES"}, "NO_BACKSLASH_ESCAPES"},
  };
  for (const TPripad& P : Pripady) {
    SCOPED_TRACE(P.Popis);
    test::Docasny_Adresar Adresar;
    const auto Server = Server_Rezimu(Adresar, P.Volby);
    ASSERT_NE(Server->Port(), 0);
    TSQL Relace;
    std::string Chyba;
    EXPECT_EQ(SQL_Otevrit(Relace, kAdresa, "hlidac", "heslo", "trivasto", Server->Port(), Chyba), 101);
    EXPECT_NE(Chyba.find(P.Chyba), std::string::npos) << Chyba;
    EXPECT_EQ(SQL_Text_Chyby(Relace), Chyba);
    EXPECT_FALSE(SQL_Je_Otevreno(Relace));
    EXPECT_EQ(Relace.Spojeni, nullptr);
    EXPECT_EQ(SQL_Dotaz(Relace, "select 1"), 1);
    SQL_Zavrit(Relace);
  }
}

// A connection made again whose mode keeps ANSI_QUOTES is not used either: no connection
// is left behind, and the next statement tries afresh (and is refused again).
TEST(Nastaveni_Spojeni, ReconnectionWithTheModeKeptLeavesNoConnection) {
  ASSERT_NO_FATAL_FAILURE(test::Nacist_Knihovnu());
  test::Docasny_Adresar Adresar;
  test::Docasny_Adresar Bez_Jednotek;
  Lokalni_Server_Adresare_Jednotek = {Bez_Jednotek.Text()};
  const auto Server = Server_Rezimu(Adresar, {"--rezim", "STRICT_TRANS_TABLES", "--rezim", "ANSI,ANSI_QUOTES"});
  ASSERT_NE(Server->Port(), 0);
  TSQL Relace;
  std::string Chyba;
  ASSERT_EQ(SQL_Otevrit(Relace, kAdresa, "hlidac", "heslo", "trivasto", Server->Port(), Chyba), 0)
      << Chyba << " / " << SQL_Text_Chyby(Relace);
  EXPECT_EQ(SQL_Obnovit_Spojeni(Relace), 1);
  EXPECT_EQ(Relace.Spojeni, nullptr);
  EXPECT_NE(SQL_Text_Chyby(Relace).find("ANSI_QUOTES (ANSI,ANSI_QUOTES)"), std::string::npos)
      << SQL_Text_Chyby(Relace);
  EXPECT_EQ(SQL_Dotaz(Relace, "select 1"), 2);
  EXPECT_EQ(Relace.Spojeni, nullptr);
  SQL_Zavrit(Relace);
}

// A fake server that answers statements with a request for a local file of its choosing
// (here Trivasto.dat beside the test, holding a known secret), as a rogue server may
// answer any statement, and records the capability flags of every login and whatever
// the client sends back.
class Mistni_Soubor : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(test::Nacist_Knihovnu());
    Lokalni_Server_Adresare_Jednotek = {Bez_Jednotek.Text()};
    test::Zapsat(Soubor(), kTajemstvi);
    server_ = Server_Rezimu(Adresar, {"--rezim", "STRICT_TRANS_TABLES", "--soubor", Soubor().string()});
    ASSERT_NE(server_->Port(), 0);
  }
  void TearDown() override { SQL_Zavrit(Relace); }

  fs::path Soubor() const { return Adresar / "Trivasto.dat"; }
  std::string Zaznam() const { return test::Precist(Adresar / "zaznam.bin"); }
  // The client's capability flags of each login, in order.
  std::vector<uint32_t> Schopnosti() const {
    std::vector<uint32_t> Vysledek;
    const std::string Text = Zaznam();
    const std::string Znacka = "\nSCHOPNOSTI 0x";
    for (size_t i = Text.find(Znacka); i != std::string::npos; i = Text.find(Znacka, i + 1))
      Vysledek.push_back(static_cast<uint32_t>(std::stoul(Text.substr(i + Znacka.size(), 8), nullptr, 16)));
    return Vysledek;
  }

  static constexpr uint32_t kCLIENT_LOCAL_FILES = 0x80;
  static inline const std::string kTajemstvi = "Tajemstvi-Z-Trivasto-dat-5123";
  test::Docasny_Adresar Adresar;
  test::Docasny_Adresar Bez_Jednotek;
  std::unique_ptr<test::Server> server_;
  TSQL Relace;
};

// The fixture sees what a client left to itself does: it offers local files at login
// and, for a statement that loads one, sends the file the server names instead.
TEST_F(Mistni_Soubor, LibraryLeftToItselfSendsTheFile) {
  MYSQL* h = Klient_Bez_Pravidel(server_->Port(), "heslo");
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(MySQL.mysql_errno(h), 0u) << MySQL.mysql_error(h);
  MySQL.mysql_query(h, "LOAD DATA LOCAL INFILE 'zaloha.csv' INTO TABLE trivasto_log");
  MySQL.mysql_close(h);
  ASSERT_EQ(Schopnosti().size(), 1u) << Zaznam();
  EXPECT_NE(Schopnosti()[0] & kCLIENT_LOCAL_FILES, 0u);
  EXPECT_NE(Zaznam().find(kTajemstvi), std::string::npos) << Zaznam();
}

// The session offers no local file at any login (the first and every one made again after
// a failed statement) and sends none, whatever statement the request answers.
TEST_F(Mistni_Soubor, SessionNeverSendsALocalFile) {
  std::string Chyba;
  ASSERT_EQ(SQL_Otevrit(Relace, kAdresa, "hlidac", "heslo", "trivasto", server_->Port(), Chyba), 0)
      << Chyba << " / " << SQL_Text_Chyby(Relace);
  const char* const Dotazy[] = {
      R"(select data_name from trivasto where UPPER(data_host)="PC1")",
      "LOAD DATA LOCAL INFILE 'zaloha.csv' INTO TABLE trivasto_log",
  };
  for (const char* Dotaz : Dotazy) {
    SCOPED_TRACE(Dotaz);
    EXPECT_EQ(SQL_Dotaz(Relace, Dotaz), 2);
    EXPECT_NE(SQL_Text_Chyby(Relace), "");
  }
  const std::vector<uint32_t> Prihlaseni = Schopnosti();
  EXPECT_GE(Prihlaseni.size(), 3u) << "a statement refused for a client error connects again";
  for (uint32_t S : Prihlaseni) EXPECT_EQ(S & kCLIENT_LOCAL_FILES, 0u) << std::hex << S;
  EXPECT_NE(Zaznam().find("\nSOUBOR\n"), std::string::npos) << "the fake server never asked";
  EXPECT_EQ(Zaznam().find(kTajemstvi), std::string::npos) << Zaznam();
}

INSTANTIATE_TEST_SUITE_P(Metody, Falesny_Server,
                         ::testing::Values("mysql_clear_password", "sha256_password",
                                           "caching_sha2_password"));

}  // namespace
