/*
 * Reports what a check of one job would decide at this moment, and lists the watchdogs running
 * from this program folder. The report is built in one pass over a single database session:
 * settings, the job row, its newest run record, the server's standing, then the watched state and
 * the processes the record names. Record and watched state go to Rozhodnout, and when its answer
 * is a restart, the process verdicts settle what would be ended and whether a new backup could
 * start. Lines are appended as facts come in, so a report that ends early still says why.
 */
#include "app/Kontrola.h"

#include "app/Dotazy.h"
#include "app/Pauza.h"
#include "app/Zaznam_Behu.h"
#include "config/IniSoubor.h"
#include "config/Ini_Soubor.h"
#include "config/Start_Aplikace.h"
#include "platform/Platforma.h"
#include "platform/Soubory_Aktualizace.h"
#include "sql/SQLUnit.h"
#include "sql/mysql.h"
#include "util/Hlidani.h"
#include "util/Procesy.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

// The beginning of the watchdog's file name under any of its names (Trivasto_hlidac64.exe).
constexpr char kHlidac[] = "TRIVASTO_HLIDAC";

// The watchdog that wrote a state file still runs: its process is there and runs the
// watchdog, or may not be examined and is not named as another program.
bool Hlidac_Bezi(const TStav_Hlidace& S) {
  platforma::TProces P;
  const int Otevreno = platforma::Otevrit_Proces(S.Pid, P);
  // Results 0 (opened) and 4 (no access) leave the watchdog possible; with any other the state
  // file counts as left behind.
  if (Otevreno != 0 && Otevreno != 4) return false;
  // Without a name, a refused process gets the benefit of the doubt, while an opened one does not.
  // A known name is upper-cased and must begin with the prefix, so Trivasto_hlidac64.exe matches
  // as TRIVASTO_HLIDAC64.EXE.
  return P.Jmeno.empty() ? Otevreno == 4 : Velka_Pismena(P.Jmeno).rfind(kHlidac, 0) == 0;
}

// Kopie changes the wording of the Behu verdict alone, because a copy belongs to the run through
// the backup that started it, while a backup is recognised by its job and its age.
std::string Text_Posudku(TPosudek_Procesu P, bool Kopie) {
  switch (P) {
    case TPosudek_Procesu::Behu:
      return Kopie ? CZ("je procesem běhu: spustila ho záloha běhu")
                   : CZ("je procesem běhu: Trivasto.exe této zálohy, běží od dřív než běh nebo jeho "
                        "poslední aktivita");
    case TPosudek_Procesu::Behu_Bez_Parametru:
      return CZ("může být procesem běhu: Trivasto.exe, jehož parametr nelze přečíst");
    case TPosudek_Procesu::Behu_Sirotek:
      return CZ("je procesem běhu: jeho záloha už neběží, kopíruje složky této zálohy a běží od dřív "
                "než poslední aktivita");
    case TPosudek_Procesu::Jiny_Program:
      return CZ("není procesem běhu: jiný program");
    case TPosudek_Procesu::Jina_Zaloha:
      return CZ("není procesem běhu: záloha jiné úlohy");
    case TPosudek_Procesu::Mladsi:
      return CZ("není procesem běhu: spuštěn až po čase běhu, ID přešlo na jiný proces");
    case TPosudek_Procesu::Cizi_Zaloha:
      return CZ("není procesem běhu: spustila ho jiná běžící záloha");
    case TPosudek_Procesu::Sirotek_Jinde:
      return CZ("není procesem běhu: jeho záloha neběží a nekopíruje složky této zálohy");
  }
  // Reached by a verdict with no case above. Leaving out a default label lets the compiler warn
  // when an enumerator is missing here.
  return {};
}

// One process the record names: opened and judged as the check judges it.
struct TProces_Kontroly {
  int32_t Pid = 0;
  int Nalez = 3;  // as TProces_Behu: 0 opened, 1 cannot be examined, 3 none, 4 no access
  // Starts as a verdict that does not belong to the run, so a process that was never judged cannot
  // be listed as one to end.
  TPosudek_Procesu Posudek = TPosudek_Procesu::Jiny_Program;
  platforma::TProces Proces;
  bool Behu() const { return Nalez == 0 && Je_Posudek_Behu(Posudek); }
  // Such a process may belong to the run but could not be judged, so it blocks a restart instead
  // of being ended.
  bool Muze_Byt_Behu() const { return Nalez == 1 || Nalez == 4; }
};

std::string Radek_Procesu(const char* Program, const TProces_Kontroly& P, bool Kopie) {
  const std::string Zacatek = std::string(Program) + " PID " + std::to_string(P.Pid) + ": ";
  // Tested before Nalez, which is still 3 for an id that was never opened and would otherwise be
  // reported as a process that is not running.
  if (P.Pid <= 0) return Zacatek + CZ("záznam žádný nejmenuje");
  switch (P.Nalez) {
    case 0:
      return Zacatek + Text_Posudku(P.Posudek, Kopie);
    case 1:
      return Zacatek + CZ("nelze prověřit; hlídač by vedle něj zálohu nespustil");
    case 4:
      return Zacatek + CZ("přístup odepřen; hlídač by vedle něj zálohu nespustil");
    default:
      return Zacatek + CZ("neběží");
  }
}

}  // namespace

std::vector<TStav_Hlidace> Bezici_Hlidaci() {
  std::vector<TStav_Hlidace> Hlidaci;
  // State files lie two levels below this folder: Log, the upper-cased computer name, a folder
  // beginning with the watchdog's name, then JOB_stav.prom.
  const std::string Koren =
      V_Adresari(V_Adresari(Adresar_Programu(), "Log"), Velka_Pismena(Jmeno_Pocitace()));
  std::vector<platforma::TPolozka_Adresare> Slozky;
  // An unreadable root gives an empty list, which the caller cannot tell from no watchdog running.
  if (!platforma::Cist_Adresar(Koren, Slozky)) return Hlidaci;
  for (const platforma::TPolozka_Adresare& Slozka : Slozky) {
    if (!Slozka.Adresar || Velka_Pismena(Slozka.Nazev).rfind(kHlidac, 0) != 0) continue;
    const std::string Cesta = V_Adresari(Koren, Slozka.Nazev);
    std::vector<platforma::TPolozka_Adresare> Soubory;
    if (!platforma::Cist_Adresar(Cesta, Soubory)) continue;
    for (const platforma::TPolozka_Adresare& Soubor : Soubory) {
      static const std::string kPripona = "_stav.prom";
      // The length test comes first because the subtraction after it is unsigned and would wrap
      // for a shorter name. ZALOHA_stav.prom has 16 characters and the suffix 10, so the
      // comparison starts at 6; a file named just _stav.prom is passed over.
      if (Soubor.Adresar || Soubor.Nazev.size() <= kPripona.size() ||
          Soubor.Nazev.compare(Soubor.Nazev.size() - kPripona.size(), kPripona.size(), kPripona) != 0)
        continue;
      std::string Text;
      TStav_Hlidace S;
      // The order matters: S.Pid can be looked up only once the file has been read and parsed into
      // S.
      if (platforma::Precist_Soubor_Bez_Odkazu(V_Adresari(Cesta, Soubor.Nazev), Text, 65536) != 0 ||
          !Stav_Z_Textu(Text, S) || !Hlidac_Bezi(S))
        continue;
      Hlidaci.push_back(std::move(S));
    }
  }
  return Hlidaci;
}

int Kontrola_Nanecisto(const std::string& Nazev, std::vector<std::string>& Radky) {
  const std::string Nazev_Zalohy = Velka_Pismena(Nazev);
  // Pocitac is shared with code outside this function and must be set before the section names and
  // the job lookups below are made from it.
  Pocitac = Velka_Pismena(Jmeno_Pocitace());
  // This folder's settings as the watchdog reads them, without writing anything back.
  const TIniSoubor Soubor(Cesta_Ini());
  const std::string Sekce_Db = Pocitac + CZ(" - Databáze");
  const std::string Sekce_Hlidace = Pocitac + " - " + APLIKACE_HLIDAC;
  // The setting is in minutes. It is widened to 64 bits before the multiplication, so a large
  // value cannot overflow; 5 gives 300 s.
  const int64_t Limit_s = static_cast<int64_t>(Cist_Nezaporne(Soubor, Sekce_Hlidace, CZ("Doba nečinnosti"), 1)) * 60;
  const int32_t Pocet_Pokusu = Cist_Nezaporne(Soubor, Sekce_Hlidace, CZ("Počet pokusů"), Vychozi_Pocet_Pokusu);
  const std::string Databaze = Soubor.Cist_Text(Sekce_Db, "Database", "");

  MySQL_Nacist("");
  Nacti_Nastaveni_SQL();
  TSQL Relace;
  std::string Chyba;
  if (SQL_Otevrit(Relace, Soubor.Cist_Text(Sekce_Db, "Host", ""), Soubor.Cist_Text(Sekce_Db, "User", ""),
                  Nacti_Heslo(), Databaze, 3306, Chyba) != 0) {
    // The error text is taken before the session is closed. The close is explicit here because the
    // guard that does it for later returns does not exist yet.
    const std::string Duvod = Chyba.empty() ? SQL_Text_Chyby(Relace) : Chyba;
    Radky.push_back(CZ("Řídicí databázi \"") + Databaze + CZ("\" nelze otevřít: ") + Bez_Ridicich_Znaku(Duvod));
    SQL_Zavrit(Relace);
    return 1;
  }
  // Closes the session on every return below. Declared after Relace, it is destroyed before it, so
  // the reference is still valid when the destructor runs.
  struct TZavrit {
    TSQL& S;
    ~TZavrit() { SQL_Zavrit(S); }
  } Zavrit{Relace};

  // The job, as the watchdog looks it up.
  bool Vzdalena = false;
  std::string Dotaz = Dotaz_Lokalni_Zalohy(Pocitac, Nazev_Zalohy);
  // The remote lookup runs only when the local one succeeded with no row. A failed local lookup
  // skips it, which leaves its error in the session for the test that follows.
  if (SQL_Dotaz(Relace, Dotaz) == 0 && Relace.Pocet_Radku == 0) {
    Vzdalena = true;
    Dotaz = Dotaz_Vzdalene_Zalohy(Pocitac, Nazev_Zalohy);
    SQL_Dotaz(Relace, Dotaz);
  }
  // Covers whichever lookup ran last, which is why the result of the second SQL_Dotaz is not
  // tested on its own.
  if (SQL_Cislo_Chyby(Relace) != 0) {
    Radky.push_back(CZ("Zálohu ") + Nazev_Zalohy + CZ(" nelze přečíst: ") +
                    Bez_Ridicich_Znaku(SQL_Text_Chyby(Relace)));
    return 1;
  }
  if (Relace.Pocet_Radku != 1) {
    Radky.push_back(CZ("Záloha ") + Nazev_Zalohy + CZ(" počítače ") + Pocitac +
                    (Relace.Pocet_Radku == 0 ? CZ(" v řídicí databázi není.")
                                             : CZ(" je v řídicí databázi víckrát.")));
    return 1;
  }
  TZaloha Uloha;
  // Filled by position: column 0 goes to pc, column 7 to posledni_sms. The order here must match
  // the columns of both lookup statements.
  std::string* const Pole[] = {&Uloha.pc, &Uloha.data_name, &Uloha.data_host, &Uloha.zdroj,
                               &Uloha.cil, &Uloha.spusteno, &Uloha.ukonceno, &Uloha.posledni_sms};
  for (int Sloupec = 0; Sloupec < 8; ++Sloupec) SQL_Hodnota(Relace, 0, Sloupec, *Pole[Sloupec]);
  Radky.push_back(CZ("Záloha ") + Nazev_Zalohy + " (" + (Vzdalena ? CZ("vzdálená") : CZ("místní")) +
                  CZ(", počítač ") + Bez_Ridicich_Znaku(Uloha.data_host) + CZ(", zdroj ") +
                  Bez_Ridicich_Znaku(Uloha.zdroj) + CZ(", cíl ") + Bez_Ridicich_Znaku(Uloha.cil) + ")");

  // Its newest run.
  TZaznam_Behu Z;
  // Runs on the same session, so the job's cells had to be copied into Uloha first.
  if (Precist_Beh(Relace, Uloha.pc, Uloha.data_name, false, false, Z, Dotaz) != 0) {
    Radky.push_back(CZ("Záznam běhu nelze přečíst: ") + Bez_Ridicich_Znaku(SQL_Text_Chyby(Relace)));
    return 1;
  }
  // One clock reading serves the whole report, so the watched time set below and the decision made
  // from it refer to the same moment.
  const int64_t Ted_ms = Monotonni_ms();
  const bool Ma_Zaznam = Z.Ma_Zaznam;
  const TPozorovani P = Pozorovani_Zaznamu(Ma_Zaznam, Z);
  // The server it was read from, judged as the watchdog judges it.
  const TPosudek_Serveru Server = Posoudit_Server(Z.Server, std::string(), Interval_Kontrol_ms / 1000);
  const std::string Nazev_Serveru = Z.Server.Zamceno ? CZ("(nezjištěn)") : Bez_Ridicich_Znaku(Z.Server.Nazev);
  // Replikuje is tested first to keep its own wording; another state whose records count is
  // reported as accepting writes, and the rest give the reason found.
  Radky.push_back(CZ("Server řídící databáze ") + Nazev_Serveru + ": " +
                  (Server.Stav == TStav_Serveru::Replikuje ? CZ("replika v kroku se zdrojem")
                   : Zaznam_Plati(Server.Stav)              ? CZ("přijímá zápisy")
                                                             : Server.Duvod));
  if (Ma_Zaznam) {
    // The cells follow the column order of Dotaz_Aktivity: 0 start, 1 end, 2 and 3 the process
    // ids, 4 last activity, 8 the record's id.
    Radky.push_back(CZ("Záznam běhu ") + Bez_Ridicich_Znaku(Z.Bunky[8]) + CZ(": spuštěno ") +
                    Bez_Ridicich_Znaku(Z.Bunky[0]) + CZ(", ukončeno ") + Bez_Ridicich_Znaku(Z.Bunky[1]) +
                    ", TRIVASTO.EXE " + Bez_Ridicich_Znaku(Z.Bunky[2]) + ", ROBOCOPY.EXE " +
                    Bez_Ridicich_Znaku(Z.Bunky[3]) + CZ(", poslední aktivita ") +
                    (Z.Bunky[4].empty() ? CZ("není") : Bez_Ridicich_Znaku(Z.Bunky[4])));
    Radky.push_back(CZ("Nečinnost ") + std::to_string(Z.Necinnost) + " s, limit " + std::to_string(Limit_s) + " s");
  } else {
    Radky.push_back(CZ("Záznam běhu nenalezen."));
  }

  // What the running watchdog has watched; without one, as a watchdog would see it that
  // has watched the record unchanged for the whole limit.
  TSledovani S;
  Kontrola_Uspela(S, P, Ted_ms, Stena_ms(), Limit_s);
  // Must follow Kontrola_Uspela, which receives S as well. With a limit of 300 s the watch is set
  // to have begun 300000 ms ago.
  S.Od_ms = Ted_ms - Limit_s * 1000;
  bool Nalezen = false;
  // Replaces the assumed state with the one a running watchdog wrote. Should several watch this
  // job, each gets its line and the last one found decides.
  for (const TStav_Hlidace& H : Bezici_Hlidaci()) {
    if (H.Zaloha != Nazev_Zalohy) continue;
    Nalezen = true;
    S.Od_ms = Ted_ms - H.Sledovano_s * 1000;
    S.Pokusy = H.Pokusy;
    // The state words become the flags Rozhodnout works with; any other word leaves both false.
    S.Vzdano = H.Stav == "vzdano";
    S.Spustena = H.Stav == "obnovuje";
    Radky.push_back(CZ("Hlídač zálohy běží (PID ") + std::to_string(H.Pid) + ", " + H.Stav +
                    CZ("): záznam sleduje beze změny ") + std::to_string(H.Sledovano_s) + CZ(" s, pokusů ") +
                    std::to_string(H.Pokusy) + " z " + std::to_string(Pocet_Pokusu) + CZ(", poslední kontrola ") +
                    H.Kontrola);
  }
  if (!Nalezen)
    Radky.push_back(CZ("Hlídač zálohy neběží: posouzeno, jako by záznam sledoval beze změny celý limit."));

  // The processes the record names, judged as the check judges them.
  const TZaloha_Kopie Ulohy{APLIKACE_TRIVASTO, Uloha.zdroj, Uloha.cil};
  TVek_Behu Vek = Z.Vek;
  TProces_Kontroly Zaloha_P, Kopie_P;
  Zaloha_P.Pid = Z.P1;
  Kopie_P.Pid = Z.P2;
  // True when it was opened. One the check counts as none although the system names it
  // (it runs another program) is said to be another program.
  auto Otevrit = [](TProces_Kontroly& K, const char* Program) {
    if (K.Pid <= 0) return false;
    K.Nalez = Otevrit_Proces_Zaznamu(K.Pid, K.Proces, Program);
    // Nalez is turned to 0 so that Radek_Procesu prints the verdict instead of saying that nothing
    // runs. Behu() stays false, so the process is never listed for ending.
    if (K.Nalez == 3 && !K.Proces.Jmeno.empty() && !platforma::Proces_Je_Program(K.Proces, Program)) {
      K.Nalez = 0;
      K.Posudek = TPosudek_Procesu::Jiny_Program;
      return false;
    }
    return K.Nalez == 0;
  };
  // Ids of a remote job belong to another computer, and after a restart by the watchdog they
  // belong to the earlier run, so looking them up here would judge unrelated processes.
  if (Ma_Zaznam && !Vzdalena && !S.Spustena) {
    if (Otevrit(Zaloha_P, APLIKACE_TRIVASTO))
      Zaloha_P.Posudek = Posoudit_Zalohu(Zaloha_P.Proces, APLIKACE_TRIVASTO, Nazev_Zalohy, Vek);
    // The copy is judged second because it needs the backup as its possible parent. The backup is
    // handed over only when it was itself found to be the run's.
    if (Otevrit(Kopie_P, "ROBOCOPY.EXE"))
      Kopie_P.Posudek = Posoudit_Kopii(Kopie_P.Proces, "ROBOCOPY.EXE", Zaloha_P.Behu() ? &Zaloha_P.Proces : nullptr,
                                       Vek, Ulohy);
    Radky.push_back(Radek_Procesu("TRIVASTO.EXE", Zaloha_P, false));
    Radky.push_back(Radek_Procesu("ROBOCOPY.EXE", Kopie_P, true));
  } else if (S.Spustena) {
    Radky.push_back(CZ("Během je záloha, kterou hlídač spustil (její záznam ještě není); ID v záznamu patří "
                       "běhu už vyřízenému."));
  }

  // What the watchdog would do now.
  std::string Verdikt;
  // Ends the report before any decision, since a record from such a server may lag behind the
  // backup. The result is still 0, because a judgement was reached.
  if (!Zaznam_Plati(Server.Stav)) {
    Radky.push_back(CZ("Hlídač by teď: nic: server nemusí vidět zápisy zálohy (") + Server.Duvod + ").");
    return 0;
  }
  switch (Rozhodnout(S, P, Ted_ms, Limit_s, Vzdalena, Pocet_Pokusu)) {
    case TRozhodnuti::Bez_Zaznamu:
      Verdikt = CZ("nic: záznam běhu není");
      break;
    case TRozhodnuti::Skoncil:
      Verdikt = CZ("skončil by: běh skončil");
      break;
    case TRozhodnuti::Aktivni:
      Verdikt = CZ("nic: běh je činný");
      break;
    case TRozhodnuti::Sleduje:
      // Whole seconds, rounded down: 89999 ms is shown as 89 s.
      Verdikt = CZ("zatím nic: záznam je nečinný, ale hlídač ho sleduje beze změny teprve ") +
                std::to_string(Sledovano_ms(S, Ted_ms) / 1000) + " s z " + std::to_string(Limit_s) + " s";
      break;
    case TRozhodnuti::Vzdalena:
      Verdikt = CZ("jen by ohlásil nečinnost vzdálené zálohy (1006) a skončil; její procesy jsou na jiném "
                   "počítači");
      break;
    case TRozhodnuti::Vzdano:
      Verdikt = CZ("nic: pokusy o spuštění této nečinnosti jsou vyčerpány");
      break;
    case TRozhodnuti::Vzdat:
      Verdikt = CZ("ohlásil by vyčerpané pokusy (1010) a zálohu už nespouštěl");
      break;
    case TRozhodnuti::Obnovit: {
      // A backup the watchdog started is held apart from the record, so invalid ids in the record
      // do not matter then.
      if (!S.Spustena && !Z.Platna_Id) {
        Verdikt = CZ("nic by neukončil ani nespustil: záznam nemá platné ID procesu");
        break;
      }
      // With S.Spustena set neither process was opened, both keep Nalez 3, and this test lets the
      // case through.
      if (Zaloha_P.Muze_Byt_Behu() || Kopie_P.Muze_Byt_Behu()) {
        Verdikt = CZ("zálohu by nespustil: proces, který může patřit běhu, nelze ukončit");
        break;
      }
      // Collects the run's own processes, backup first, as in "TRIVASTO.EXE PID 4120, ROBOCOPY.EXE
      // PID 4188". It stays empty when none was judged the run's.
      std::string Ukoncit;
      for (const auto& [Program, K] : {std::pair<const char*, const TProces_Kontroly*>{"TRIVASTO.EXE", &Zaloha_P},
                                       {"ROBOCOPY.EXE", &Kopie_P}})
        if (K->Behu()) Ukoncit += (Ukoncit.empty() ? "" : ", ") + std::string(Program) + " PID " + std::to_string(K->Pid);
      if (S.Spustena) Ukoncit = CZ("zálohu, kterou spustil, s její kopií");
      platforma::TProces Bezici;
      // The search is given the PID of the backup that would be ended, or 0 when there is none.
      // Results 1 and 2 both mean a backup of this job is running, 3 that the process list could
      // not be read.
      const int Hledani = Bezici_Zaloha(APLIKACE_TRIVASTO, Nazev_Zalohy, Bezici,
                                        Zaloha_P.Behu() ? Zaloha_P.Pid : 0);
      const std::string Konec = Ukoncit.empty() ? CZ("procesy běhu už neběží") : CZ("ukončil by ") + Ukoncit;
      if (Hledani == 1 || Hledani == 2)
        Verdikt = Konec + CZ(" a zálohu by nespustil: záloha této úlohy již běží (TRIVASTO.EXE, PID ") +
                  std::to_string(Bezici.Pid) + ")";
      else if (Hledani == 3)
        Verdikt = Konec + CZ(" a zálohu by nespustil: seznam procesů nelze přečíst");
      else
        Verdikt = Konec + CZ(" a spustil zálohu znovu (") + std::to_string(S.Pokusy + 1) + CZ(". pokus z ") +
                  std::to_string(Pocet_Pokusu) + ")";
      break;
    }
  }
  Radky.push_back(CZ("Hlídač by teď: ") + Verdikt + ".");
  return 0;
}
