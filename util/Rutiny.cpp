#include "util/Rutiny.h"

#include <cstdint>

#include <mutex>

#include "platform/Platforma.h"
#include "util/Procesy.h"
#include "util/Text.h"

namespace {

constexpr char kOddelovac = platforma::Oddelovac_Cesty;
const char* const kOddelovace = platforma::Oddelovace_Cesty;  // all the system reads as one

std::mutex g_cesta_mutex;
std::string g_cesta_programu;  // stand-in path set by tests; empty: the real one

}  // namespace

void Seznam_To_Pole(const std::string& Text, const std::string& Oddelovac, TPoleString& Cil,
                    bool Ponechat_Prazdne) {
  Cil.clear();
  if (Text.empty()) return;
  if (Oddelovac.empty()) {
    Cil.push_back(Text);
    return;
  }
  size_t s = 0;
  size_t i = 0;
  while (Text.size() - i >= Oddelovac.size()) {
    if (Text.compare(i, Oddelovac.size(), Oddelovac) == 0) {
      Cil.push_back(Text.substr(s, i - s));
      i += Oddelovac.size();
      s = i;
    } else {
      ++i;
    }
  }
  Cil.push_back(Text.substr(s));
  if (!Ponechat_Prazdne) std::erase_if(Cil, [](const std::string& x) { return x.empty(); });
}

std::string Jmeno_Souboru(const std::string& Cesta) {
  const size_t p = Cesta.find_last_of(kOddelovace);
  return p == std::string::npos ? Cesta : Cesta.substr(p + 1);
}

std::string Pripona_Souboru(const std::string& Cesta) {
  const std::string jmeno = Jmeno_Souboru(Cesta);
  const size_t p = jmeno.rfind('.');
  return p == std::string::npos ? std::string() : jmeno.substr(p + 1);
}

std::string Adresar_Souboru(const std::string& Cesta) {
  const size_t p = Cesta.find_last_of(kOddelovace);
  return p == std::string::npos ? std::string() : Cesta.substr(0, p);
}

std::string Zmenit_Priponu(const std::string& Cesta, const std::string& Pripona) {
  const std::string nova = (!Pripona.empty() && Pripona[0] == '.') ? Pripona.substr(1) : Pripona;
  const size_t lomitko = Cesta.find_last_of(kOddelovace);
  const std::string adresar =
      lomitko == std::string::npos ? std::string() : Cesta.substr(0, lomitko + 1);
  std::string jmeno = Jmeno_Souboru(Cesta);
  // The name is cut at its last point, so only the real extension goes: "x.c.c"
  // becomes "x.c.d", and a name without a point stays whole.
  const size_t tecka = jmeno.rfind('.');
  if (tecka != std::string::npos) jmeno.resize(tecka);
  return adresar + jmeno + "." + nova;
}

std::string Odstranit_Koncova_Lomitka(const std::string& Text) {
  const size_t p = Text.find_last_not_of(kOddelovace);
  return p == std::string::npos ? std::string() : Text.substr(0, p + 1);
}

std::string Cesta_Programu() {
  {
    std::lock_guard<std::mutex> zamek(g_cesta_mutex);
    if (!g_cesta_programu.empty()) return g_cesta_programu;
  }
  static const std::string skutecna = platforma::Cesta_Spustitelneho_Souboru();
  return skutecna;
}

void Nastavit_Cestu_Programu(const std::string& Cesta) {
  std::lock_guard<std::mutex> zamek(g_cesta_mutex);
  g_cesta_programu = Cesta;
}

std::string V_Adresari(const std::string& Adresar, const std::string& Jmeno) {
  return Adresar + platforma::Oddelovac_Cesty + Jmeno;
}

std::string Adresar_Programu() {
  return Odstranit_Koncova_Lomitka(Adresar_Souboru(Cesta_Programu()));
}

std::string Adresar_Windows() { return platforma::Adresar_Systemu(); }

std::string Rozvinout_SystemRoot(const std::string& Text) {
  static const std::string kZastupce = "%SYSTEMROOT%";
  // Velka_Pismena keeps every byte in its place, so the position holds for Text too.
  const size_t p = Velka_Pismena(Text).find(kZastupce);
  if (p == std::string::npos) return Text;
  return Adresar_Windows() + Text.substr(p + kZastupce.size());
}

std::string Adresar_Temp() {
  return Rozvinout_SystemRoot(Odstranit_Koncova_Lomitka(platforma::Adresar_Docasnych_Souboru()));
}

std::string Jmeno_Uzivatele() { return platforma::Jmeno_Prihlaseneho_Uzivatele(); }

std::string Jmeno_Pocitace() {
  std::string jmeno = platforma::Jmeno_Hostitele();
  const size_t tecka = jmeno.find('.');
  if (tecka != std::string::npos) jmeno.resize(tecka);
  if (jmeno.size() > 15) jmeno.resize(15);  // the short computer-name rule of the family
  return jmeno;
}

int Kod_Verze_Windows(const TVerze_Windows& Verze) {
  if (!Verze.Nt) {
    if (Verze.Major != 4) return 0;
    switch (Verze.Minor) {
      case 0: return 1;
      case 10: return (Verze.Service_Pack.size() >= 2 && Verze.Service_Pack[1] == 'A') ? 3 : 2;
      case 90: return 4;
      default: return 0;
    }
  }
  if (Verze.Major >= 1 && Verze.Major <= 4) return 5;
  if (Verze.Major == 5) {
    switch (Verze.Minor) {
      case 0: return 6;
      case 1: return 7;
      case 2: return 8;
      default: return 0;
    }
  }
  if (Verze.Major != 6) return 0;
  int kod = 0;
  switch (Verze.Minor) {
    case 0: kod = 9; break;
    case 1: kod = 10; break;
    case 2: kod = 11; break;
    case 3: kod = 12; break;
    default: kod = 0; break;
  }
  // The system reports 6.2 to programs that do not declare newer systems; only a true
  // version of 10 or more turns the code into 10 or 11, so Vista to 8.1 keep theirs.
  if (Verze.Skutecna_Znama && Verze.Skutecny_Major >= 10)
    kod = Verze.Skutecny_Build >= 22000 ? 14 : 13;
  return kod;
}

int Kod_Verze_Windows() {
  TVerze_Windows verze;
  return platforma::Zjistit_Verzi_Windows(verze) ? Kod_Verze_Windows(verze) : 0;
}

std::string Verze_Windows(int Kod) {
  static const char* const kNazvy[] = {
      "",           "WINDOWS 95",   "WINDOWS 98",          "WINDOWS 98SE",  "WINDOWS ME",
      "WINDOWS NT", "WINDOWS 2000", "WINDOWS XP",          "WINDOWS SERVER 2003",
      "WINDOWS VISTA", "WINDOWS 7", "WINDOWS 8",           "WINDOWS 8.1",   "WINDOWS 10",
      "WINDOWS 11"};
  if (Kod < 1 || Kod > 14) return {};
  return kNazvy[Kod];
}

std::string Verze_Windows() { return Verze_Windows(Kod_Verze_Windows()); }

std::string IP_Adresa_Pocitace() {
  const auto adresy = platforma::IPv4_Adresy_Hostitele();
  return adresy.empty() ? std::string() : adresy.back();
}

std::string Int64_Na_Text(int64_t Cislo) { return std::to_string(Cislo); }

int64_t Velikost_Souboru(const std::string& Cesta) {
  const platforma::TPolozka p = platforma::Zjistit_Polozku(Cesta);
  switch (p.Druh) {
    case platforma::Druh_Polozky::Soubor: return p.Velikost;
    case platforma::Druh_Polozky::Nepristupna: return -2;
    default: return -1;  // missing, or a directory: only files count
  }
}

bool Text_Na_Cislo(std::string_view Text, int32_t& Hodnota) {
  bool Zaporne = false;
  if (!Text.empty() && (Text.front() == '+' || Text.front() == '-')) {
    Zaporne = Text.front() == '-';
    Text.remove_prefix(1);
  }
  if (Text.empty()) return false;
  int64_t v = 0;
  for (char c : Text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
    if (v > 2147483648LL) return false;
  }
  if (Zaporne) v = -v;
  if (v > INT32_MAX) return false;
  Hodnota = static_cast<int32_t>(v);
  return true;
}

int Nacist_Soubor(const std::string& Soubor, std::string& Cil) {
  std::string obsah;
  const int vysledek = platforma::Precist_Soubor(Soubor, obsah);
  if (vysledek != 0) return vysledek;
  // The text ends at the first zero byte, as a C string read from the file would.
  const size_t nula = obsah.find('\0');
  if (nula != std::string::npos) obsah.resize(nula);
  Cil = std::move(obsah);
  return 0;
}

TPoleString Rozdelit_Prikazovy_Radek(const std::string& Parametry) {
  TPoleString argumenty;
  std::string aktualni;
  bool v_argumentu = false;  // an argument has begun (it may still be empty: "")
  bool v_uvozovkach = false;
  size_t i = 0;
  const size_t n = Parametry.size();
  while (i < n) {
    const char c = Parametry[i];
    if ((c == ' ' || c == '\t') && !v_uvozovkach) {
      if (v_argumentu) {
        argumenty.push_back(std::move(aktualni));
        aktualni.clear();
        v_argumentu = false;
      }
      ++i;
      continue;
    }
    v_argumentu = true;
    if (c == '\\') {
      size_t lomitka = 0;
      while (i < n && Parametry[i] == '\\') {
        ++lomitka;
        ++i;
      }
      if (i < n && Parametry[i] == '"') {
        // 2n backslashes and a quote: n backslashes, the quote is a delimiter;
        // 2n+1 backslashes and a quote: n backslashes and a literal quote.
        aktualni.append(lomitka / 2, '\\');
        if (lomitka % 2 == 1) {
          aktualni += '"';
          ++i;
        }
      } else {
        aktualni.append(lomitka, '\\');  // not before a quote: taken as they stand
      }
      continue;
    }
    if (c == '"') {
      if (v_uvozovkach && i + 1 < n && Parametry[i + 1] == '"') {
        aktualni += '"';  // "" inside quotes is one literal quote
        i += 2;
        continue;
      }
      v_uvozovkach = !v_uvozovkach;
      ++i;
      continue;
    }
    aktualni += c;
    ++i;
  }
  if (v_argumentu) argumenty.push_back(std::move(aktualni));
  return argumenty;
}

std::string Uvozovat_Parametr(const std::string& Parametr) {
  if (!Parametr.empty() && Parametr.find_first_of(" \t\"") == std::string::npos) return Parametr;
  std::string vysledek = "\"";
  size_t lomitka = 0;
  for (const char c : Parametr) {
    if (c == '\\') {
      ++lomitka;
      continue;
    }
    if (c == '"') {
      vysledek.append(lomitka * 2 + 1, '\\');  // each backslash doubled, the quote escaped
      vysledek += '"';
    } else {
      vysledek.append(lomitka, '\\');
      vysledek += c;
    }
    lomitka = 0;
  }
  vysledek.append(lomitka * 2, '\\');  // they stand before the closing quote
  vysledek += '"';
  return vysledek;
}

bool Spustit_Program(const std::string& Program, const std::string& Parametry, bool Zobrazit,
                     int64_t& Id_Procesu, std::string* Duvod, const std::string& Slozka) {
  Id_Procesu = platforma::Spustit_Prikazovy_Radek(Program, Parametry, Zobrazit, Duvod, Slozka);
  return Id_Procesu != 0;
}

bool Spustit_Na_Pozadi(const std::string& Program) {
  return platforma::Spustit_Proces(Program, {Program}, true) != 0;
}

int Ukoncit_Proces(int64_t Pid, const std::string& Ocekavany_Nazev) {
  return platforma::Ukoncit_Proces(Pid, Ocekavany_Nazev);
}

namespace {

// A request to the running copy: a mark, then the window class and the caption, each
// ended by a zero byte (neither text can hold one).
const std::string& kZnacka_Pozadavku = platforma::Znacka_Pozadavku_Okna;

std::mutex g_obsluha_mutex;
TObsluha_Instance g_obsluha;

void Prijmout_Pozadavek(const std::string& Zprava) {
  if (Zprava.compare(0, kZnacka_Pozadavku.size(), kZnacka_Pozadavku) != 0) return;
  const size_t zacatek = kZnacka_Pozadavku.size();
  const size_t konec_tridy = Zprava.find('\0', zacatek);
  if (konec_tridy == std::string::npos) return;
  const size_t konec_titulku = Zprava.find('\0', konec_tridy + 1);
  if (konec_titulku == std::string::npos || konec_titulku + 1 != Zprava.size()) return;
  TObsluha_Instance obsluha;
  {
    std::lock_guard<std::mutex> zamek(g_obsluha_mutex);
    obsluha = g_obsluha;
  }
  if (!obsluha) return;  // nobody answers requests yet: dropped
  try {
    obsluha(Zprava.substr(zacatek, konec_tridy - zacatek),
            Zprava.substr(konec_tridy + 1, konec_titulku - konec_tridy - 1));
  } catch (...) {
    // A failing answer must not take the running copy down.
  }
}

}  // namespace

bool Aplikace_Uz_Bezi(const std::string& Instance, const std::string& Trida,
                      const std::string& Titulek) {
  if (platforma::Zabrat_Instanci(Instance) != platforma::Vysledek_Zabrani::Obsazeno) return false;
  // The running copy brings its window forward; whether it could is not our concern.
  if (!Trida.empty() || !Titulek.empty())
    platforma::Poslat_Instanci(Instance, kZnacka_Pozadavku + Trida + '\0' + Titulek + '\0');
  return true;
}

void Aplikace_Nastavit_Obsluhu(TObsluha_Instance Obsluha) {
  {
    std::lock_guard<std::mutex> zamek(g_obsluha_mutex);
    g_obsluha = std::move(Obsluha);
  }
  platforma::Nastavit_Prijemce_Instance(Prijmout_Pozadavek);
}

std::string Vyvojove_Prostredi_Titulek;

bool Bezi_Vyvojove_Prostredi() {
  if (Vyvojove_Prostredi_Titulek.empty()) return false;
  for (const std::string& titulek : platforma::Titulky_Oken())
    if (titulek == Vyvojove_Prostredi_Titulek) return true;
  return false;
}

namespace {

// The parameters of a command line: what follows the program's own element, found by its
// file name (an interpreter and its options may stand before it), or else the first.
std::vector<std::string> Parametry_Procesu(const std::vector<std::string>& Argumenty,
                                           const std::string& Program) {
  size_t od = 1;
  for (size_t i = 0; i < Argumenty.size(); ++i) {
    const size_t lomitko = Argumenty[i].find_last_of("\\/");
    const std::string jmeno = lomitko == std::string::npos ? Argumenty[i] : Argumenty[i].substr(lomitko + 1);
    if (Velka_Pismena(jmeno) == Velka_Pismena(Program)) {
      od = i + 1;
      break;
    }
  }
  if (od > Argumenty.size()) return {};
  return std::vector<std::string>(Argumenty.begin() + static_cast<std::ptrdiff_t>(od), Argumenty.end());
}

bool Je_Interpret(const platforma::TProces& P) {
  for (const char* Nazev : {"CMD.EXE", "SH", "BASH", "DASH"})
    if (platforma::Proces_Je_Program(P, Nazev)) return true;
  return false;
}

// Rodic started Potomek: its recorded parent id is Rodic's, and Rodic, which still runs,
// started no later; so the id was not handed on between the two starts.
bool Spustil(const platforma::TProces& Rodic, const platforma::TProces& Potomek) {
  return Potomek.Rodic == Rodic.Pid && Rodic.Start_ms <= Potomek.Start_ms;
}

}  // namespace

namespace {

// Has run since before a moment Pred_ms ago (-1: unknown, which proves nothing).
bool Bezi_Od_Pred(const platforma::TProces& P, int64_t Pred_ms) {
  return Pred_ms >= 0 && P.Vek_ms >= 0 && P.Vek_ms + Tolerance_Veku_ms >= Pred_ms;
}

// The job is the first parameter, as the control database matches job names (a backup
// started as "Záloha" is the job ZALOHA's); what follows it does not matter.
bool Je_Parametr_Zalohy(const platforma::TProces& P, const std::string& Program,
                        const std::string& Zaloha) {
  const std::vector<std::string> Parametry = Parametry_Procesu(P.Argumenty, Program);
  return !Parametry.empty() && Klic_Nazvu(Parametry[0]) == Klic_Nazvu(Zaloha);
}

// A path for comparison: upper-cased, '/' as '\\', no separators at its end.
std::string Porovnatelna_Cesta(std::string Cesta) {
  for (char& c : Cesta)
    if (c == '/') c = '\\';
  while (!Cesta.empty() && Cesta.back() == '\\') Cesta.pop_back();
  return Velka_Pismena(Cesta);
}

// One of the process's parameters is the folder Slozka or lies in it.
bool Parametr_V_Slozce(const platforma::TProces& P, const std::string& Slozka) {
  const std::string S = Porovnatelna_Cesta(Slozka);
  if (S.empty()) return false;
  for (size_t i = 1; i < P.Argumenty.size(); ++i) {
    const std::string A = Porovnatelna_Cesta(P.Argumenty[i]);
    if (A == S || (A.size() > S.size() && A.compare(0, S.size(), S) == 0 && A[S.size()] == '\\'))
      return true;
  }
  return false;
}

// The backup application, or an interpreter it started, that started P and still runs:
// 1 a backup application (Program_Zalohy) started it, directly or through an interpreter,
// and it is Zaloha when given; 2 one other than Zaloha did; 0 no living backup application
// started it (its parent is gone, is another program, or has inherited it).
int Rodic_Zaloha(const platforma::TProces& P, const std::string& Program_Zalohy,
                 const platforma::TProces* Zaloha) {
  if (P.Rodic <= 0) return 0;
  if (Zaloha != nullptr && Spustil(*Zaloha, P)) return 1;
  platforma::TProces Rodic;
  if (platforma::Otevrit_Proces(P.Rodic, Rodic) != 0 || !Spustil(Rodic, P)) return 0;
  if (platforma::Proces_Je_Program(Rodic, Program_Zalohy)) return 2;
  if (!Je_Interpret(Rodic) || Rodic.Rodic <= 0) return 0;
  if (Zaloha != nullptr && Spustil(*Zaloha, Rodic)) return 1;
  platforma::TProces Prarodic;
  if (platforma::Otevrit_Proces(Rodic.Rodic, Prarodic) != 0 || !Spustil(Prarodic, Rodic)) return 0;
  return platforma::Proces_Je_Program(Prarodic, Program_Zalohy) ? 2 : 0;
}

}  // namespace

TPosudek_Procesu Posoudit_Zalohu(const platforma::TProces& P, const std::string& Program,
                                 const std::string& Zaloha, const TVek_Behu& Vek) {
  if (!platforma::Proces_Je_Program(P, Program)) return TPosudek_Procesu::Jiny_Program;
  // An id of the run held by a process that started after the run began and after its
  // last activity has passed to another process (the restarted backup among them).
  // Without either time nothing tells the two apart by age.
  const bool Znamy_Vek = Vek.Od_Startu_ms >= 0 || Vek.Od_Aktivity_ms >= 0;
  if (Znamy_Vek && !Bezi_Od_Pred(P, Vek.Od_Startu_ms) && !Bezi_Od_Pred(P, Vek.Od_Aktivity_ms))
    return TPosudek_Procesu::Mladsi;
  if (P.Argumenty.empty()) return TPosudek_Procesu::Behu_Bez_Parametru;
  return Je_Parametr_Zalohy(P, Program, Zaloha) ? TPosudek_Procesu::Behu : TPosudek_Procesu::Jina_Zaloha;
}

bool Je_Zaloha_Behu(const platforma::TProces& P, const std::string& Program,
                    const std::string& Zaloha, const TVek_Behu& Vek) {
  return Je_Posudek_Behu(Posoudit_Zalohu(P, Program, Zaloha, Vek));
}

TPosudek_Procesu Posoudit_Kopii(const platforma::TProces& P, const std::string& Program,
                                const platforma::TProces* Zaloha, const TVek_Behu& Vek,
                                const TZaloha_Kopie& Ulohy) {
  if (!platforma::Proces_Je_Program(P, Program)) return TPosudek_Procesu::Jiny_Program;
  switch (Rodic_Zaloha(P, Ulohy.Program_Zalohy, Zaloha)) {
    case 1:
      return TPosudek_Procesu::Behu;
    case 2:
      return TPosudek_Procesu::Cizi_Zaloha;  // another living backup's, whatever its age
    default:
      break;
  }
  // Orphaned (or started by another program): only when it has run since before the
  // run's last activity and copies from or to this job's folders.
  if (!Bezi_Od_Pred(P, Vek.Od_Aktivity_ms)) return TPosudek_Procesu::Mladsi;
  return Parametr_V_Slozce(P, Ulohy.Zdroj) || Parametr_V_Slozce(P, Ulohy.Cil) ? TPosudek_Procesu::Behu_Sirotek
                                                                              : TPosudek_Procesu::Sirotek_Jinde;
}

bool Je_Kopie_Behu(const platforma::TProces& P, const std::string& Program,
                   const platforma::TProces* Zaloha, const TVek_Behu& Vek,
                   const TZaloha_Kopie& Ulohy) {
  return Je_Posudek_Behu(Posoudit_Kopii(P, Program, Zaloha, Vek, Ulohy));
}

void Kopie_Spustene(const platforma::TProces& Zaloha, const std::string& Program,
                    const std::string& Program_Zalohy, std::vector<platforma::TProces>& Kopie) {
  std::vector<platforma::TProces> Procesy;
  if (!platforma::Procesy_Programu(Program, Procesy)) return;
  for (const platforma::TProces& P : Procesy) {
    if (Rodic_Zaloha(P, Program_Zalohy, &Zaloha) != 1) continue;
    // Held now, and its parentage read again from what is held.
    platforma::TProces Drzeny;
    if (platforma::Otevrit_Proces(P.Pid, Drzeny) != 0 || !platforma::Proces_Je_Program(Drzeny, Program) ||
        Rodic_Zaloha(Drzeny, Program_Zalohy, &Zaloha) != 1)
      continue;
    Kopie.push_back(std::move(Drzeny));
  }
}

int Bezici_Zaloha(const std::string& Program, const std::string& Zaloha, platforma::TProces& Nalez,
                  int64_t Krome) {
  std::vector<platforma::TProces> Procesy;
  if (!platforma::Procesy_Programu(Program, Procesy)) return 3;
  int Vysledek = 0;
  for (platforma::TProces& P : Procesy) {
    if (P.Pid == Krome) continue;
    if (!P.Argumenty.empty() && !Je_Parametr_Zalohy(P, Program, Zaloha)) continue;
    const int Tento = P.Argumenty.empty() ? 2 : 1;
    if (Vysledek == 0 || Tento < Vysledek) {
      Vysledek = Tento;
      Nalez = std::move(P);
    }
  }
  return Vysledek;
}
