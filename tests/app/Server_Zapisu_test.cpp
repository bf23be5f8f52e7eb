// What the check reads of the server that answered, against a real Galera node: a
// one-node cluster on loopback (this machine's joiners cannot take their state transfer,
// so no second node), synced and then desynced as a donor is.

#include <gtest/gtest.h>

#include <string>

#include "app/Dotazy.h"
#include "app/Zaznam_Behu.h"
#include "common/Druhy_Server.h"
#include "sql/SQLUnit.h"
#include "sql/SQL_Pomocnik.h"
#include "util/Hlidani.h"

namespace {

TEST(Server_Zapisu, GaleraNodeCountsOnlyWhileSyncedAndARestartedNodeIsAnotherServer) {
  ASSERT_NO_FATAL_FAILURE(test::Nacist_Knihovnu());
  test::Druhy_Server Uzel;
  const std::string Port = std::to_string(test::Mlcici_Port(false).Port());
  Uzel.Nastavit_Volby("--wsrep-on=ON --wsrep-provider=/usr/lib/galera/libgalera_smm.so "
                      "--wsrep-cluster-address=gcomm:// --wsrep-new-cluster --binlog-format=ROW "
                      "--innodb-autoinc-lock-mode=2 --wsrep-node-address=127.0.0.1 "
                      "--wsrep-provider-options=gmcast.listen_addr=tcp://127.0.0.1:" + Port +
                      ";ist.recv_addr=127.0.0.1:" + std::to_string(test::Mlcici_Port(false).Port()));
  ASSERT_TRUE(Uzel.Start()) << Uzel.Vystup();
  TSQL Relace;
  std::string Chyba;
  ASSERT_EQ(SQL_Otevrit(Relace, Uzel.Adresa(), test::kUzivatel, test::kHeslo, "trivasto", Uzel.Port(), Chyba), 0)
      << Chyba;
  test::Provest(Relace, "insert into trivasto_log (pc, data_name, posledni_aktivita) values (\"PC\", \"G\", now())");
  auto Precist = [&] {
    TZaznam_Behu Z;
    std::string Dotaz;
    EXPECT_EQ(Precist_Beh(Relace, "PC", "G", false, false, Z, Dotaz), 0) << SQL_Text_Chyby(Relace);
    EXPECT_TRUE(Z.Ma_Zaznam);
    return Z;
  };

  // Synced in its primary component: the record read there, waiting for the cluster's
  // commits, counts.
  const TZaznam_Behu Synchronni = Precist();
  EXPECT_TRUE(Synchronni.Server.Galera);
  EXPECT_EQ(Synchronni.Server.Galera_Stav, "Synced");
  EXPECT_EQ(Posoudit_Server(Synchronni.Server, Synchronni.Server.Identita, 10).Stav, TStav_Serveru::Zapisuje);

  // Desynced as a donor giving its state to a joiner: it may lag the cluster.
  ASSERT_TRUE(Uzel.Jako_Root("set global wsrep_desync=ON"));
  const TZaznam_Behu Donor = Precist();
  EXPECT_EQ(Donor.Server.Galera_Stav, "Donor/Desynced");
  const TPosudek_Serveru Posudek = Posoudit_Server(Donor.Server, Synchronni.Server.Identita, 10);
  EXPECT_EQ(Posudek.Stav, TStav_Serveru::Nesynchronizovan);
  EXPECT_NE(Posudek.Duvod.find("Donor/Desynced"), std::string::npos) << Posudek.Duvod;
  ASSERT_TRUE(Uzel.Jako_Root("set global wsrep_desync=OFF"));

  // The node started again is a new member of its cluster, whose state it may not have
  // taken yet: the first record read from it does not count.
  SQL_Zavrit(Relace);
  ASSERT_TRUE(Uzel.Stop());
  ASSERT_TRUE(Uzel.Start()) << Uzel.Vystup();
  ASSERT_EQ(SQL_Otevrit(Relace, Uzel.Adresa(), test::kUzivatel, test::kHeslo, "trivasto", Uzel.Port(), Chyba), 0)
      << Chyba;
  const TZaznam_Behu Znovu = Precist();
  EXPECT_EQ(Posoudit_Server(Znovu.Server, Synchronni.Server.Identita, 10).Stav, TStav_Serveru::Jiny_Server);
  EXPECT_EQ(Posoudit_Server(Znovu.Server, Znovu.Server.Identita, 10).Stav, TStav_Serveru::Zapisuje);
  SQL_Zavrit(Relace);
}

}  // namespace
