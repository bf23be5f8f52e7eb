// The update log's cases that need what only Linux makes here: a symbolic link planted
// among the temporary names.

#include <gtest/gtest.h>

#include "Aktualizace_Log_Test.h"

using namespace test;
namespace fs = std::filesystem;

namespace {

TEST_F(LogTest, IpDocumentIsNeverWrittenThroughALink) {
  auto json = Json("{\"ip\": \"198.51.100.7\", \"city\": \"Ostrava\"}");
  fs::create_symlink(tmp_ / "cil", tmp_ / "t" / "_of_ip_addr_.tmp");  // dangling link
  T_Aktualizace_Software a(false);
  const auto [ip, mesto] = a.Logovani->Externi_IP();
  EXPECT_EQ(ip, "198.51.100.7");
  EXPECT_EQ(mesto, "Ostrava");
  EXPECT_FALSE(fs::exists(tmp_ / "cil"));  // the link was not written through
  EXPECT_TRUE(fs::is_symlink(tmp_ / "t" / "_of_ip_addr_.tmp"));
  EXPECT_FALSE(fs::exists(tmp_ / "t" / "_of_ip_addr_1.tmp"));
}

}  // namespace
