// A session on the local socket of a server that has no TCP at all: a lost connection is
// made again over that socket, not over TCP to "Localhost".

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "sql/SQLUnit.h"
#include "tests/sql/SQL_Pomocnik.h"

namespace fs = std::filesystem;

namespace {

// The client library takes the path of the local socket from MYSQL_UNIX_PORT when it
// first starts, so the path is set before any test runs.
const fs::path kAdresar = "/tmp/trivasto-soket-" + std::to_string(getpid());
const bool kSoket_Nastaven =
    setenv("MYSQL_UNIX_PORT", (kAdresar / "mariadbd.sock").c_str(), 1) == 0;

// A server of this test: socket only (no TCP listener), trusting everyone (no grant
// tables), with the empty database trivasto_soket. It ends by itself after five minutes
// should the test not get to stop it.
class Soketovy_Server : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kSoket_Nastaven);
    ASSERT_NO_FATAL_FAILURE(test::Nacist_Knihovnu());
    std::string Program;
    for (const char* p : {"/usr/sbin/mariadbd", "/usr/sbin/mysqld"})
      if (access(p, X_OK) == 0) Program = p;
    ASSERT_FALSE(Program.empty()) << "no MariaDB server program";
    fs::remove_all(kAdresar);
    fs::create_directories(kAdresar / "data/trivasto_soket");  // a folder is a database
    const std::string A = kAdresar.string();
    const std::string Prikaz =
        "setsid timeout 300 " + Program + " --no-defaults --datadir=" + A + "/data" +
        " --skip-networking --socket=" + A + "/mariadbd.sock --pid-file=" + A + "/mariadbd.pid" +
        " --skip-grant-tables --innodb-buffer-pool-size=8M --log-error=" + A + "/mariadbd.err" +
        (getuid() == 0 ? " --user=root" : "") + " </dev/null >/dev/null 2>&1 &";
    ASSERT_EQ(std::system(Prikaz.c_str()), 0);
    // Up once it takes a connection on its socket.
    const auto Do = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    std::string Chyba;
    while (SQL_Otevrit(Relace, "localhost", "kdokoli", "", "trivasto_soket", 0, Chyba) != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), Do)
          << Chyba << "\n" << test::Precist(kAdresar / "mariadbd.err");
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }

  void TearDown() override {
    SQL_Zavrit(Relace);
    test::Ukoncit_Server(kAdresar / "mariadbd.pid", 60);
    std::error_code Chyba;
    fs::remove_all(kAdresar, Chyba);
  }

  TSQL Relace;
};

TEST_F(Soketovy_Server, LostConnectionIsMadeAgainOverTheSameSocket) {
  // An empty host and "localhost" both mean the local socket. The port is the one of
  // the shared test server: a reconnection over TCP would land there.
  for (const char* Host : {"localhost", ""}) {
    SCOPED_TRACE(std::string("host '") + Host + "'");
    std::string Chyba;
    ASSERT_EQ(SQL_Otevrit(Relace, Host, test::kUzivatel, test::kHeslo, "trivasto_soket",
                          test::kPort, Chyba), 0) << Chyba;
    EXPECT_EQ(Relace.Pripojeno.Host, "Localhost");  // the library's "Localhost via UNIX socket"
    test::Provest(Relace, "select connection_id()");
    const std::string Id = test::Hodnota(Relace, 0, 0);

    TSQL Druha;
    ASSERT_EQ(SQL_Otevrit(Druha, "localhost", "kdokoli", "", "trivasto_soket", 0, Chyba), 0) << Chyba;
    test::Provest(Druha, "kill " + Id);
    SQL_Zavrit(Druha);

    ASSERT_EQ(SQL_Dotaz(Relace, "select connection_id(), @@skip_networking, database()"), 0)
        << SQL_Text_Chyby(Relace);
    EXPECT_NE(test::Hodnota(Relace, 0, 0), Id);
    EXPECT_EQ(test::Hodnota(Relace, 0, 1), "1");  // the same server, which has no TCP
    EXPECT_EQ(test::Hodnota(Relace, 0, 2), "trivasto_soket");
    EXPECT_EQ(Relace.Pripojeno.Host, "Localhost");
  }
}

}  // namespace
