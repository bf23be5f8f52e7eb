// The FTP wrapper's cases that need what only Linux makes here: a symbolic link planted
// under a download's local name, and transfers over TLS (Wine's TLS cannot end a data
// connection as libcurl expects; see FTP_Class_test.cpp).

#include <gtest/gtest.h>

#include "FTP_Class_Test.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

TEST_F(FTPTest, DownloadReplacesALinkInsteadOfWritingThroughIt) {
  T_FTP ftp(false);
  ASSERT_EQ(ftp.Connect(Login()), 0);
  Zapsat(tmp_ / "cenne.txt", "zustane");
  fs::create_symlink(tmp_ / "cenne.txt", A() / "odkaz.txt");
  EXPECT_EQ(ftp.Download("a.txt", (A() / "odkaz.txt").string(), 10), 0);
  EXPECT_EQ(Precist(tmp_ / "cenne.txt"), "zustane");
  EXPECT_FALSE(fs::is_symlink(A() / "odkaz.txt"));
  EXPECT_EQ(Precist(A() / "odkaz.txt"), "0123456789");
}

// Over TLS the listing and the transfers are protected too; a server named by its
// address is checked against the address in its certificate.
TEST_F(FTPTest, TlsTransfersWithTheCertificateOfTheCaFile) {
  fs::create_directory(tmp_ / "dobry");
  const Certifikat dobry(tmp_ / "dobry");
  auto tls = FTP_Server(koren_->Cesta(), {"--tls-cert", dobry.cert.string(), "--tls-key", dobry.klic.string()});
  const T_FTP_Login l{tls->Host(), kUzivatel, kHeslo, "/upd/"};
  T_FTP ftp(false);
  Nastaveni("FTP TLS", "1");
  Nastaveni("FTP CA soubor", dobry.ca.string());
  ASSERT_EQ(ftp.Connect(l), 0);
  T_FTP_Soubory s;
  ASSERT_EQ(ftp.Seznam_Souboru(s), 0);
  EXPECT_TRUE(T_FTP::Je_V_Seznamu("a.txt", s));
  EXPECT_EQ(ftp.Download("a.txt", (A() / "a.txt").string(), 10), 0);
  EXPECT_EQ(Precist(A() / "a.txt"), "0123456789");
}

}  // namespace
