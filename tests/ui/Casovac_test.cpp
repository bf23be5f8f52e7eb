// The window timer on Qt: the first tick of Spustit_Po after its own delay, then the interval.

#include "ui/Casovac.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>

#include <vector>

#include "common/Qt_Aplikace.h"

namespace {

TEST(Casovac, FirstTickAfterItsOwnDelayThenEveryInterval) {
  test::Qt_Aplikace();
  TCasovac Casovac(200);
  QElapsedTimer Hodiny;
  std::vector<qint64> Tiky;
  Casovac.Pri_Tiku = [&] { Tiky.push_back(Hodiny.elapsed()); };
  Hodiny.start();
  Casovac.Spustit_Po(700);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Tiky.size() >= 3; }, 5000));
  Casovac.Zastavit();
  EXPECT_EQ(Casovac.Interval(), 200);
  EXPECT_GE(Tiky[0], 700);
  // Then the interval, counted from the first tick: not the first delay again. The timer
  // keeps its phase: a tick that came a few milliseconds late (a busy machine) brings the
  // next one that much closer.
  EXPECT_GE(Tiky[1] - Tiky[0], 180);
  EXPECT_LT(Tiky[1] - Tiky[0], 600);
  EXPECT_GE(Tiky[2] - Tiky[1], 180);

  // Started plainly again: the interval from the start.
  Tiky.clear();
  Hodiny.restart();
  Casovac.Spustit();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !Tiky.empty(); }, 5000));
  Casovac.Zastavit();
  EXPECT_GE(Tiky[0], 200);
  EXPECT_LT(Tiky[0], 600);
}

}  // namespace
