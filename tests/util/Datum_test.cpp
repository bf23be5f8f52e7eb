/*
 * Pins down a date and time held as one double: the whole part counts days from 1899-12-30 and the
 * fraction is the time of day. Table cases check how texts are parsed, and round trips check that
 * encoding and decoding undo each other. Input that can't be used gives an empty text or 0, not an
 * error. The clock is state shared by the whole process, so the test that replaces it also puts it
 * back.
 */
#include "util/Datum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>

namespace {

struct TNormalizace {
  const char* Vstup;
  const char* Vysledek;
};

TEST(Datum, NormalizesShortDateTexts) {
  // The parts are moved and padded with zeros but not checked for digits: "a.b.c.d" gives day a,
  // month b and the rest, "c.d", as the year. An empty year becomes 0000 and 99 becomes 0099, with
  // no century added, while an empty day or month rejects the text.
  const TNormalizace pripady[] = {
      {"7.3.2024", "2024-03-07"},
      {"2024-3-7", "2024-03-07"},
      {"7.3.", "0000-03-07"},
      {"7/3/2024", ""},
      {"31.12.99", "0099-12-31"},
      {".3.2024", ""},
      {"7..2024", ""},
      {"7.3", ""},
      {"2024-03-07", "2024-03-07"},
      {"-3-7", ""},
      {"", ""},
      {"a.b.c.d", "0c.d-0b-0a"},
  };
  for (const auto& p : pripady) EXPECT_EQ(Normalizovat_Datum(p.Vstup), p.Vysledek) << p.Vstup;
}

TEST(Datum, DateTimeTextOfKnownMoments) {
  EXPECT_EQ(DatumCas_Na_Text(Kodovat_DatumCas(2024, 3, 7, 12, 0, 0, 0)), "2024-03-07 12:00:00");
  EXPECT_EQ(DatumCas_Na_Text(Kodovat_DatumCas(2024, 3, 7, 9, 5, 3, 45)), "2024-03-07 09:05:03");
  EXPECT_EQ(DatumCas_Na_Text(0), "1899-12-30 00:00:00");
  EXPECT_EQ(DatumCas_Na_Text(2.25), "1900-01-01 06:00:00");
  // Before the base day the whole part is negative and the time still counts forward.
  EXPECT_EQ(DatumCas_Na_Text(-1.25), "1899-12-29 06:00:00");
  // Milliseconds are cut off in the text, so 999 of them don't carry into the next day.
  EXPECT_EQ(DatumCas_Na_Text(Kodovat_DatumCas(2024, 2, 29, 23, 59, 59, 999)),
            "2024-02-29 23:59:59");
  // 45358 is 2024-03-07 in the day count.
  EXPECT_EQ(Datum_Na_Text(45358.0), "2024-03-07");
  EXPECT_EQ(Datum_Na_Text(45358.999), "2024-03-07");
  EXPECT_EQ(Cas_Na_Text(0.5), "12:00:00");
  EXPECT_EQ(Cas_Na_Text(45358.0 + (9 * 3600 + 5 * 60 + 3) / 86400.0), "09:05:03");
}

TEST(Datum, TimeRoundingUpToMidnightMovesTheDate) {
  // Half a millisecond before midnight rounds to the next day's 00:00:00.000.
  const double t = 45358.0 + (86400000.0 - 0.4) / 86400000.0;
  EXPECT_EQ(DatumCas_Na_Text(t), "2024-03-08 00:00:00");
  int r, m, d, h, mi, s, ms;
  Dekodovat_DatumCas(t, r, m, d, h, mi, s, ms);
  EXPECT_EQ(d, 8);
  EXPECT_EQ(ms, 0);
}

TEST(Datum, ValuesOutsideTheCalendarGiveEmptyTexts) {
  EXPECT_EQ(Datum_Na_Text(NAN), "");
  EXPECT_EQ(Datum_Na_Text(INFINITY), "");
  EXPECT_EQ(Datum_Na_Text(1e12), "");
  EXPECT_EQ(Cas_Na_Text(NAN), "");
  // NaN gives the same 0 as midnight, so the result alone can't tell them apart.
  EXPECT_EQ(Cas_Na_Sekundy(NAN), 0);
  EXPECT_EQ(Datum_Na_Text(Kodovat_DatumCas(9999, 12, 31, 0, 0, 0, 0)), "9999-12-31");
  EXPECT_EQ(Datum_Na_Text(Kodovat_DatumCas(1, 1, 1, 0, 0, 0, 0)), "0001-01-01");
}

TEST(Datum, EncodeDecodeRoundTripsEveryDayAndMillisecond) {
  // A walk over four centuries of days and through the milliseconds of a day.
  for (int den = -50000; den < 100000; den += 7) {
    // The fraction counts forward on negative days too, so -0.75 and +0.75 both mean 18:00. As
    // 0.75 is exact in binary, the encoded value can be compared with plain equality.
    const double hodnota = den < 0 ? den - 0.75 : den + 0.75;
    int r, m, d, h, mi, s, ms;
    Dekodovat_DatumCas(hodnota, r, m, d, h, mi, s, ms);
    ASSERT_EQ(h, 18) << den;
    ASSERT_EQ(Kodovat_DatumCas(r, m, d, h, mi, s, ms), hodnota) << den;
  }
  // The odd step moves minutes, seconds and milliseconds together: the second sample is
  // 00:01:26.399.
  for (int msd = 0; msd < 86400000; msd += 86399) {
    const int h0 = msd / 3600000, m0 = msd / 60000 % 60, s0 = msd / 1000 % 60, ms0 = msd % 1000;
    int r, m, d, h, mi, s, ms;
    Dekodovat_DatumCas(Kodovat_DatumCas(2038, 1, 19, h0, m0, s0, ms0), r, m, d, h, mi, s, ms);
    ASSERT_EQ((std::tuple{r, m, d, h, mi, s, ms}), (std::tuple{2038, 1, 19, h0, m0, s0, ms0}));
  }
}

TEST(Datum, InvalidCalendarFieldsEncodeAsZero) {
  // 0 is also the valid moment 1899-12-30 00:00:00, so it marks a failure only where that date
  // can't occur.
  EXPECT_EQ(Kodovat_DatumCas(2023, 2, 29, 0, 0, 0, 0), 0);
  EXPECT_EQ(Kodovat_DatumCas(2024, 13, 1, 0, 0, 0, 0), 0);
  EXPECT_EQ(Kodovat_DatumCas(2024, 1, 1, 24, 0, 0, 0), 0);
  EXPECT_EQ(Kodovat_DatumCas(2024, 1, 1, 0, 0, 0, 1000), 0);
  EXPECT_NE(Kodovat_DatumCas(2000, 2, 29, 0, 0, 0, 0), 0);
}

struct TCas {
  const char* Text;
  int32_t Sekundy;
};

TEST(Datum, ElapsedTimeTextsInSeconds) {
  // Two parts mean hours and minutes, so "1:02" is 3720 s. Outer spaces are accepted, inner ones
  // are not.
  const TCas pripady[] = {
      {"00:00:00", 0},
      {"24:00:00", 0},
      {"25:10:00", 0},
      {"00:05:10", 310},
      {"23:59:59", 86399},
      {"1:02", 3720},
      {"01:02:03", 3723},
      {" 01:02:03 ", 3723},
      {"12:60:00", 0},
      {"12:00:60", 0},
      {"-00:05:10", 0},
      {"00:05:10.5", 0},
      {"abc", 0},
      {"", 0},
      {"12", 0},
      {"12:", 0},
      {"12:30:", 0},
      {"1:2:3:4", 0},
      {"99999999999:00", 0},
      {"838:59:59", 0},
      {"5 :10", 0},
  };
  for (const auto& p : pripady)
    EXPECT_EQ(Cas_Na_Sekundy(Cas_Z_Textu(p.Text)), p.Sekundy) << '"' << p.Text << '"';
}

TEST(Datum, SecondsIgnoreWholeDaysAndSplitTruncatesTowardsZero) {
  EXPECT_EQ(Cas_Na_Sekundy(45358.0 + 310 / 86400.0), 310);
  int h, m, s;
  Rozlozit_Cas(3.5 + 1 / 86400.0, h, m, s);
  EXPECT_EQ((std::tuple{h, m, s}), (std::tuple{12, 0, 1}));
  double dny, cas;
  // Both parts keep the sign and add up to the input, unlike the calendar texts, where a negative
  // day's time counts forward.
  Rozdelit_DatumCas(-2.25, dny, cas);
  EXPECT_EQ(dny, -2);
  EXPECT_DOUBLE_EQ(cas, -0.25);
  Rozdelit_DatumCas(45358.75, dny, cas);
  EXPECT_EQ(dny, 45358);
  EXPECT_DOUBLE_EQ(cas, 0.75);
}

TEST(Datum, ClockCanBeReplaced) {
  Nastavit_Hodiny([] { return Kodovat_DatumCas(2024, 3, 7, 9, 5, 3, 45); });
  EXPECT_EQ(DatumCas_Na_Text(Ted()), "2024-03-07 09:05:03");
  // Null brings back the real clock, which later callers of Ted() in this process depend on.
  Nastavit_Hodiny(nullptr);
  EXPECT_GT(Ted(), Kodovat_DatumCas(2024, 3, 8, 0, 0, 0, 0));
}

}  // namespace
