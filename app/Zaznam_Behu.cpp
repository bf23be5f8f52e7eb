#include "app/Zaznam_Behu.h"

#include "app/Dotazy.h"
#include "app/Pauza.h"
#include "sql/SQLUnit.h"

TZaznam_Behu Precist_Zaznam(TSQL& SQL) {
  TZaznam_Behu Z;
  for (int Sloupec = 0; Sloupec < 9; ++Sloupec) SQL_Hodnota(SQL, 0, Sloupec, Z.Bunky[Sloupec]);
  const bool Platne_P1 = Id_Procesu_Z_Textu(Z.Bunky[2], Z.P1);
  const bool Platne_P2 = Id_Procesu_Z_Textu(Z.Bunky[3], Z.P2);
  Z.Platna_Id = Platne_P1 && Platne_P2;
  Z.Necinnost = Sekundy_Necinnosti(Z.Bunky[6], Z.Bunky[7]);
  const int64_t Od_Startu = Sekundy_Z_Textu(Z.Bunky[7]);  // -1: unknown, or in the future
  const int64_t Od_Aktivity = Z.Bunky[6].empty() ? Od_Startu : Sekundy_Z_Textu(Z.Bunky[6]);
  Z.Vek.Od_Startu_ms = Od_Startu < 0 ? -1 : Od_Startu * 1000;
  Z.Vek.Od_Aktivity_ms = Od_Aktivity < 0 ? -1 : Od_Aktivity * 1000;
  return Z;
}

bool Stejny_Zaznam(const TZaznam_Behu& A, const TZaznam_Behu& B) {
  for (int Sloupec : {0, 1, 2, 3, 4, 8})
    if (A.Bunky[Sloupec] != B.Bunky[Sloupec]) return false;
  return true;
}

int Otevrit_Proces_Zaznamu(int64_t Pid, platforma::TProces& Proces, const std::string& Program) {
  const int Nalez = Otevrit_Proces_Behu(Pid, Proces);
  if (Nalez == 4 && !Proces.Jmeno.empty() && !platforma::Proces_Je_Program(Proces, Program)) return 3;
  return Nalez;
}

TPozorovani Pozorovani_Zaznamu(bool Ma_Zaznam, const TZaznam_Behu& Z) {
  TPozorovani P;
  P.Ma_Zaznam = Ma_Zaznam;
  if (!Ma_Zaznam) return P;
  P.Id = Z.Bunky[8];
  for (int Sloupec : {0, 1, 2, 3, 4, 8}) P.Otisk += Z.Bunky[Sloupec] + '\x1f';
  P.Skoncil = Z.Bunky[1] != "0000-00-00 00:00:00";
  P.Necinnost_s = Z.Necinnost;
  return P;
}
