// The FTP wrapper's cases that need what only Linux makes here: a symbolic link planted
// under a download's local name.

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

}  // namespace
