#include "app/Dotazy.h"

#include <gtest/gtest.h>

#include "util/Text.h"

TEST(IdleTime, ServerTextsGiveSeconds) {
  struct Pripad {
    const char* Text;
    int64_t Sekundy;
  };
  const Pripad Pripady[] = {
      {"", 86400},                 // no activity known
      {"0", 0},
      {"59", 59},
      {"60", 60},
      {"86400", 86400},
      {"3020399", 3020399},        // silent for weeks: its full length
      {"60.250000", 60},           // fractions of a second from DATETIME(6) columns
      {"-5", 0},                   // clocks out of step
      {"-3580", 0},
      {"abc", 0},
      {"1e3", 0},
      {"00:01:00", 0},
  };
  for (const auto& P : Pripady) EXPECT_EQ(Sekundy_Necinnosti(P.Text), P.Sekundy) << P.Text;
  EXPECT_GE(Sekundy_Necinnosti("99999999999999999999999"), 86400);  // no overflow to "active"
  // A run without activity yet is idle since it began; a day only when neither is known.
  const struct {
    const char* Od_Aktivity;
    const char* Od_Startu;
    int64_t Sekundy;
  } Behy[] = {{"", "", 86400}, {"", "12", 12}, {"", "-5", 0}, {"30", "9999", 30}, {"-2", "", 0}};
  for (const auto& B : Behy)
    EXPECT_EQ(Sekundy_Necinnosti(B.Od_Aktivity, B.Od_Startu), B.Sekundy) << B.Od_Aktivity << "/" << B.Od_Startu;
  EXPECT_EQ(Sekundy_Z_Textu("-12"), -1);
  EXPECT_EQ(Sekundy_Z_Textu(""), -1);
  EXPECT_EQ(Sekundy_Z_Textu("3600"), 3600);
}

TEST(Statements, ValuesStayInsideTheirLiterals) {
  EXPECT_EQ(SQL_Retezec("DATA"), "\"DATA\"");
  EXPECT_EQ(SQL_Retezec("a\" or \"1\"=\"1"), "\"a\\\" or \\\"1\\\"=\\\"1\"");
  EXPECT_EQ(SQL_Retezec("konec\\"), "\"konec\\\\\"");
  EXPECT_EQ(SQL_Retezec(std::string("a\0b", 3)), "\"a\\0b\"");
}

TEST(Statements, LookupAndCheckReadTheJobAndRunColumns) {
  EXPECT_EQ(Dotaz_Lokalni_Zalohy("PC1", Utf8_Na_Cp1250("ZÁLOHA")),
            "select pc,data_name,data_host,zdroj,cil,spusteno,ukonceno,posledni_sms from "
            "trivasto where UPPER(data_host)=\"PC1\" and UPPER(data_name)=\"" +
                Utf8_Na_Cp1250("ZÁLOHA") + "\"");
  // The share prefix \\PC1\ is 6 characters; its backslashes stand doubled.
  EXPECT_EQ(Dotaz_Vzdalene_Zalohy("PC1", "DATA"),
            "select pc,data_name,data_host,zdroj,cil,spusteno,ukonceno,posledni_sms from "
            "trivasto where UPPER(data_host)<>\"PC1\" and UPPER(data_name)=\"DATA\" and "
            "UPPER(SUBSTR(zdroj,1,6))=\"\\\\\\\\PC1\\\\\"");
  // The check's statement reads the server too (what it reads is tested against real
  // servers); the job's values stand in it only as literals.
  EXPECT_NE(Dotaz_Aktivity("pc1", "data").find(" where pc=\"pc1\" and data_name=\"data\" order by id desc limit 1"),
            std::string::npos);
}

TEST(ProcessId, CellsReadAsTheServerConvertsThem) {
  struct Pripad {
    const char* Text;
    bool Platne;
    int32_t Id;
  };
  const Pripad Pripady[] = {
      {"", true, 0},                  // no value: no process
      {"   ", true, 0},
      {"1234", true, 1234},
      {" 1234", true, 1234},          // blanks around it, as in a text column
      {"1234 \t\r\n", true, 1234},
      {"1234.0", true, 1234},         // the server reads it as 1234
      {"1234.", true, 1234},
      {"+77", true, 77},
      {"-5", true, -5},               // a number, though no process: nothing is ended
      {"2147483647", true, INT32_MAX},
      {"2147483648", false, 0},       // beyond any process id
      {"99999999999999999999", false, 0},
      {"1234.5", false, 0},           // the server would cut these to get a number
      {"12a", false, 0},
      {"1 2", false, 0},
      {"1e3", false, 0},
      {".5", false, 0},
      {"abc", false, 0},
      {"-", false, 0},
      {"0x10", false, 0},
  };
  for (const auto& P : Pripady) {
    int32_t Id = -1;
    EXPECT_EQ(Id_Procesu_Z_Textu(P.Text, Id), P.Platne) << '"' << P.Text << '"';
    if (P.Platne) {
      EXPECT_EQ(Id, P.Id) << '"' << P.Text << '"';
    }
  }
}
