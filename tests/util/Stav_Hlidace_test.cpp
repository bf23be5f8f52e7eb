// The watchdog's state file: Prometheus' text format that monitoring takes as it stands,
// read back by the admin tool.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "util/Stav_Hlidace.h"
#include "util/Text.h"

namespace {

TEST(Stav_Hlidace, WrittenInTheTextFormatAndReadBackWhole) {
  TStav_Hlidace S;
  S.Zaloha = CZ("ZÁLOHA \"ŽLUŤOUČKÁ\" \\ 2");
  S.Pocitac = "PC1";
  S.Pid = 4321;
  S.Stav = "obnovuje";
  S.Posledni_Aktivita = "2026-12-17 16:00:00";
  S.Necinnost_s = 3605;
  S.Limit_s = 60;
  S.Sledovano_s = 42;
  S.Procesy = "1234, 1240";
  S.Pokusy = 2;
  S.Kontrola_s = 1797000000;
  S.Kontrola = "2026-12-17 16:00:35";
  const std::string Text = Stav_Na_Text(S);
  // Every sample line as the format has it: a name, labels, a number; UTF-8 labels.
  const std::regex Vzorek(R"(^[a-z_]+\{(zaloha|pocitac|stav|posledni_aktivita|procesy|kontrola)="([^"\\]|\\.)*"(,[a-z_]+="([^"\\]|\\.)*")*\} -?[0-9]+$)");
  size_t Vzorku = 0;
  size_t Zacatek = 0;
  while (Zacatek < Text.size()) {
    const size_t Konec = Text.find('\n', Zacatek);
    ASSERT_NE(Konec, std::string::npos) << "the last line has its end";
    const std::string Radek = Text.substr(Zacatek, Konec - Zacatek);
    Zacatek = Konec + 1;
    if (Radek.rfind("# HELP ", 0) == 0 || Radek.rfind("# TYPE ", 0) == 0) continue;
    EXPECT_TRUE(std::regex_match(Radek, Vzorek)) << Radek;
    ++Vzorku;
  }
  EXPECT_EQ(Vzorku, 7u);
  EXPECT_NE(Text.find("zaloha=\"ZÁLOHA \\\"ŽLUŤOUČKÁ\\\" \\\\ 2\""), std::string::npos) << Text;

  TStav_Hlidace Zpet;
  ASSERT_TRUE(Stav_Z_Textu(Text, Zpet));
  // Every field back: the text written again from what was read is the same text.
  EXPECT_EQ(Stav_Na_Text(Zpet), Text);
  EXPECT_EQ(Zpet.Zaloha, S.Zaloha);
  EXPECT_EQ(Zpet.Pid, S.Pid);
  EXPECT_EQ(Zpet.Kontrola, S.Kontrola);

  // Not such a file: an empty one, another exporter's, one cut before its process id.
  TStav_Hlidace Nic;
  EXPECT_FALSE(Stav_Z_Textu("", Nic));
  EXPECT_FALSE(Stav_Z_Textu("node_load1 0.5\n", Nic));
  EXPECT_FALSE(Stav_Z_Textu(Text.substr(0, Text.find("trivasto_hlidac_pid{")), Nic));
}

}  // namespace
