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
      {"00:00:00", 0},
      {"00:00:59", 59},
      {"00:01:00", 60},
      {"23:59:59", 86399},
      {"24:00:00", 86400},         // a whole day is a day, not midnight
      {"25:00:00", 90000},
      {"48:00:01", 172801},
      {"838:59:59", 3020399},      // the largest timediff
      {"00:01:00.000000", 60},     // fractions of a second from DATETIME(6) columns
      {"49:00:00.5", 176400},
      {"-00:00:05", 0},            // clocks out of step
      {"-25:00:00", 0},
      {"abc", 0},
      {"12:5:00", 43500},          // read as a time of day, as the system reads it
      {"12:60:00", 0},
      {"12:00", 43200},            // hours and minutes only, as a time of day
      {"12:5", 43500},
      {"100:00", 0},
  };
  for (const auto& P : Pripady) EXPECT_EQ(Sekundy_Necinnosti(P.Text), P.Sekundy) << P.Text;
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
  EXPECT_EQ(Dotaz_Aktivity("pc1", "data"),
            "select spusteno,ukonceno,id_procesu_trivasto,id_procesu_robocopy,posledni_aktivita,"
            "concat(curdate(),\" \",curtime()),timediff(concat(curdate(),\" \",curtime()),"
            "posledni_aktivita) from trivasto_log where pc=\"pc1\" and data_name=\"data\" "
            "order by id desc limit 1");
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
    if (P.Platne) EXPECT_EQ(Id, P.Id) << '"' << P.Text << '"';
  }
}
