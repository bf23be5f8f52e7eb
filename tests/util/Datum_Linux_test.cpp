// The clock follows the time zone that TZ names, which the C library reads on Linux.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <string>

#include "util/Datum.h"

namespace {

TEST(Datum_Linux, ClockIsLocalTimeOfTheZoneInTZ) {
  // A fixed zone 5 h 30 min east of UTC: the clock must show UTC plus that offset.
  const char* puvodni = std::getenv("TZ");
  const std::string zaloha = puvodni ? puvodni : "";
  setenv("TZ", "XYZ-05:30", 1);
  const auto pred = std::chrono::system_clock::now();
  const double ted = Ted();
  const auto po = std::chrono::system_clock::now();
  if (puvodni)
    setenv("TZ", zaloha.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  const auto na_dny = [](std::chrono::system_clock::time_point t) {
    const double ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
    return 25569.0 + ms / 86400000.0 + 5.5 / 24;
  };
  const double jeden_ms = 1 / 86400000.0;
  EXPECT_GE(ted, na_dny(pred) - jeden_ms);
  EXPECT_LE(ted, na_dny(po) + jeden_ms);
}

}  // namespace
