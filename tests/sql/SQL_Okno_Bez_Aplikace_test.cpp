// A program without a widget application cannot show the progress window: the session
// switches the window off and the database work goes on.

#include <gtest/gtest.h>

#include "sql/SQL_Okno.h"
#include "sql/SQLUnit.h"
#include "tests/sql/SQL_Pomocnik.h"
#include "ui/Aplikace.h"

namespace {

class Bez_Aplikace : public test::Databazovy_Test {};

TEST_F(Bez_Aplikace, WindowThatCannotBeShownIsSwitchedOffAndTheOpeningGoesOn) {
  ASSERT_FALSE(Okna_K_Dispozici());
  TSQL S;
  S.Zobrazovat_Okno = true;
  std::string Chyba;
  EXPECT_EQ(SQL_Otevrit(S, test::kHost, test::kUzivatel, test::kHeslo, Databaze, test::kPort, Chyba), 0);
  EXPECT_FALSE(S.Zobrazovat_Okno);
  EXPECT_EQ(SQLOkno, nullptr);
  EXPECT_EQ(S.Hloubka_Stavu, 0);
  test::Provest(S, "select 1");
  EXPECT_EQ(test::Hodnota(S, 0, 0), "1");
  SQL_Zavrit(S);
}

}  // namespace
