#include "update/Aktualizace_Software_Class.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <cstdlib>
#include <string_view>
#include <thread>

#include "config/Ini_Soubor.h"
#include "platform/Log_Soubor.h"
#include "platform/Platforma.h"
#include "platform/Soubor_Obsah.h"
#include "platform/Soubory_Aktualizace.h"
#include "ui/Aplikace.h"
#include "update/Knihovny_Aktualizace.h"
#include "update/Nastaveni_Aktualizace.h"
#include "update/Overeni_Podpisu.h"
#include "util/Kopie_souboru.h"
#include "util/Podadresar.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

const std::string kCRLF = "\r\n";
const std::string kSeznam = "aktualizace.ini";       // the server list (and the local memory)
const std::string kDokonceni = "aktualizace.dat";    // the finishing program
const std::string kPodpis = ".minisig";              // the signature beside each file
constexpr int64_t kMax_Podpis = 65536;               // a signature file is far smaller
constexpr int64_t kMax_Seznam = 1048576;             // the server list, whatever the listing says
// The local aktualizace.ini keeps, per application, the signing time of the newest
// server list accepted: "Podpis NAME=seconds" in this section.
const std::string kCas_Podpisu = "Podpis ";
std::string Sekce_Pameti() { return CZ("Poslední aktualizace"); }

// A decimal number of at most 18 digits.
bool Nezaporne_Cislo(const std::string& Text, int64_t& Cislo) {
  if (Text.empty() || Text.size() > 18) return false;
  int64_t v = 0;
  for (char c : Text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  Cislo = v;
  return true;
}

std::string A() { return Adresar_Programu(); }

std::string& Adresar_Zaznamu_() {
  static std::string a;
  return a;
}
// The update's own records: the update log, the local aktualizace.ini and ftp.ini.
std::string Z() { return Adresar_Zaznamu_().empty() ? A() : Adresar_Zaznamu_(); }

std::string Doplnit(int64_t Cislo, size_t Sirka) {
  std::string t = Int64_Na_Text(Cislo);
  if (t.size() < Sirka) t.insert(0, Sirka - t.size(), '0');
  return t;
}

std::string Format_Datum(int Rok, int Mesic, int Den) {
  return Doplnit(Rok, 4) + "-" + Doplnit(Mesic, 2) + "-" + Doplnit(Den, 2);
}

bool Polozka_Existuje(const std::string& Cesta) {
  return platforma::Zjistit_Polozku(Cesta).Druh != platforma::Druh_Polozky::Chybi;
}

// Lines ending at CR LF or LF, a lone CR dropped, joined again with CR LF.
std::string Text_Po_Radcich(const std::string& Obsah) {
  std::string text;
  size_t p = 0;
  while (p < Obsah.size()) {
    size_t e = Obsah.find('\n', p);
    if (e == std::string::npos) e = Obsah.size();
    for (size_t i = p; i < e; ++i)
      if (Obsah[i] != '\r') text += Obsah[i];
    text += kCRLF;
    p = e + 1;
  }
  if (!text.empty()) text.resize(text.size() - 2);
  return text;
}

// Reads a file once (never through a link) and checks it against its signature for
// the given name and, when Otisk is given, against the SHA-256 that the signed server
// list names for it (an empty one names none); on success Obsah holds exactly the bytes
// that passed.
TOvereni Overeny_Obsah(const std::string& Soubor, const std::string& Soubor_Podpisu,
                       const std::string& Nazev, const std::string& Klic, std::string& Obsah,
                       const std::string* Otisk = nullptr, int64_t Nejvic = -1) {
  std::string podpis;
  if (platforma::Precist_Soubor_Bez_Odkazu(Soubor_Podpisu, podpis, kMax_Podpis) != 0)
    return TOvereni::Chybi_Podpis;
  // A download is read no further than the size its signed list gives.
  const int64_t nejvic =
      Nejvic >= 0 ? Nejvic : std::max<int64_t>(Nacist_Nastaveni_Aktualizace().FTP_Max_Soubor, Velikost_Souboru(Soubor));
  if (platforma::Precist_Soubor_Bez_Odkazu(Soubor, Obsah, nejvic) != 0)
    return TOvereni::Chybi_Soubor;
  TOvereni r = Overit_Podpis_Obsahu(Obsah, podpis, Nazev, Klic);
  if (r == TOvereni::Platny && Otisk != nullptr)
    r = Otisk->empty() ? TOvereni::Chybi_Otisk
                       : (Otisk_Sha256(Obsah) == *Otisk ? TOvereni::Platny : TOvereni::Jiny_Otisk);
  if (r != TOvereni::Platny) Obsah.clear();
  return r;
}

const std::string kOtisk = "SHA-256 ";

// Puts verified bytes under a name of the application directory. A replaced file keeps
// its access bits, a new one gets the usual ones; the finishing program may run.
bool Umistit(const std::string& Cesta, const std::string& Obsah, bool Spustitelny) {
  int prava = platforma::Prava_Souboru(Cesta);
  if (prava < 0) prava = platforma::Prava_Noveho_Souboru();
  if (Spustitelny) prava = platforma::Prava_Spustitelne(prava);
  return platforma::Zapsat_Soubor_Nahradou(Cesta, Obsah, prava);
}

// Executables, libraries and screen savers are stored beside the old versions.
std::string Ulozeny_Nazev(const std::string& Nazev) {
  const std::string p = Velka_Pismena(Pripona_Souboru(Nazev));
  if (p == "EXE") return Zmenit_Priponu(Nazev, "ex_");
  if (p == "DLL") return Zmenit_Priponu(Nazev, "dl_");
  if (p == "SCR") return Zmenit_Priponu(Nazev, "sc_");
  return Nazev;
}

// A work folder of the application directory, made new and only the user's: name +
// today's date, or that + "_" + c for the first c whose name is free. An entry already
// there (a dangling link or junction too) is never taken over. Empty on failure.
std::string Novy_Adresar(const std::string& Zaklad) {
  const std::string jmeno = A() + "/" + Zaklad + Datum_RRRR_MM_DD(Ted());
  for (int64_t c = -1; c < 100000; ++c) {
    const std::string cesta = c < 0 ? jmeno : jmeno + "_" + Int64_Na_Text(c);
    const int r = platforma::Vytvorit_Novy_Soukromy_Adresar(cesta);
    if (r == 0) return cesta;
    if (r != 1) break;
  }
  return std::string();
}

// A value of the IP-information service before it enters the log's header, which is
// uploaded: one line of at most kMax_Z_Sluzby bytes (control bytes become blanks), and
// as the address only an IPv4 or IPv6 address, anything else giving the empty value.
constexpr size_t kMax_Z_Sluzby = 64;
std::string Ciste_Ze_Sluzby(std::string Hodnota, bool Adresa) {
  for (char& c : Hodnota)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  if (Hodnota.size() > kMax_Z_Sluzby) Hodnota.resize(kMax_Z_Sluzby);
  while (!Hodnota.empty() && Hodnota.back() == ' ') Hodnota.pop_back();
  if (Adresa && !platforma::Je_IP_Adresa(Hodnota)) return std::string();
  return Hodnota;
}

void Pockat_100_ms() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

// The running program's arguments as the operating system gave them (cp1250).
std::string Argumenty_Programu() {
  std::string t = Cesta_Programu();
  const std::vector<std::string> a = Argumenty_Aplikace();
  for (size_t i = 1; i < a.size(); ++i) t += " " + Utf8_Na_Cp1250(a[i]);
  return t;
}

}  // namespace

void Nastavit_Adresar_Zaznamu(const std::string& Adresar) { Adresar_Zaznamu_() = Adresar; }

const std::string kVelikost = "SIZE ";

std::string Radek_Velikosti(const std::string& Nazev, int64_t Velikost) {
  return kVelikost + Int64_Na_Text(Velikost) + " " + Nazev;
}

bool Cist_Radek_Velikosti(const std::string& Radek, std::string& Nazev, int64_t& Velikost) {
  if (Radek.compare(0, kVelikost.size(), kVelikost) != 0) return false;
  const size_t p = kVelikost.size(), e = Radek.find(' ', p);
  if (e == std::string::npos || e + 1 >= Radek.size() || !Nezaporne_Cislo(Radek.substr(p, e - p), Velikost))
    return false;
  Nazev = Radek.substr(e + 1);
  return true;
}

bool Pripustny_Nazev(const std::string& Nazev) {
  if (Nazev.empty() || Nazev == "." || Nazev == "..") return false;
  for (unsigned char c : Nazev)
    if (c < 0x20 || c == 0x7f || std::string_view("/\\:*?\"<>|").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  // Windows drops a trailing dot or blank: "Trivasto.exe." is Trivasto.exe.
  if (Nazev.back() == '.' || Nazev.back() == ' ') return false;
  const std::string velke = Velka_Pismena(Nazev);
  // A short name ("TRIVAS~1.INI") may be another file's second name.
  for (size_t i = 0; i + 1 < velke.size(); ++i)
    if (velke[i] == '~' && velke[i + 1] >= '0' && velke[i + 1] <= '9') return false;
  // Device names, with any extension ("NUL.txt" is NUL too).
  std::string zaklad = velke.substr(0, velke.find('.'));
  while (!zaklad.empty() && zaklad.back() == ' ') zaklad.pop_back();
  for (const char* z : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"})
    if (zaklad == z) return false;
  if (zaklad.size() == 4 && (zaklad.compare(0, 3, "COM") == 0 || zaklad.compare(0, 3, "LPT") == 0) &&
      std::string_view("0123456789\xB9\xB2\xB3").find(zaklad[3]) != std::string_view::npos)
    return false;
  for (const char* r : {"TRIVASTO.INI", "TRIVASTO.DAT", "FTP.INI", "AKTUALIZACE.INI"})
    if (velke == r) return false;
  const std::string podpis = ".MINISIG";
  return !(velke.size() >= podpis.size() && velke.compare(velke.size() - podpis.size(), podpis.size(), podpis) == 0);
}

std::string Radek_Otisku(const std::string& Nazev, const std::string& Otisk) {
  return kOtisk + Otisk + " " + Nazev;
}

bool Cist_Radek_Otisku(const std::string& Radek, std::string& Nazev, std::string& Otisk) {
  constexpr size_t kHex = 64;
  if (Radek.compare(0, kOtisk.size(), kOtisk) != 0 || Radek.size() < kOtisk.size() + kHex + 2 ||
      Radek[kOtisk.size() + kHex] != ' ')
    return false;
  Otisk = Radek.substr(kOtisk.size(), kHex);
  for (char c : Otisk)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  Nazev = Radek.substr(kOtisk.size() + kHex + 1);
  return true;
}

// ---------------------------------------------------------------- date texts

std::string Datum_RRRR_MM_DD(TDatumCas Datum) {
  int r, m, d, h, n, s, ms;
  Dekodovat_DatumCas(Datum, r, m, d, h, n, s, ms);
  if (r < 1 || m < 1 || d < 1) r = m = d = 0;  // could not be taken apart
  return Format_Datum(r, m, d);
}

std::string Datum_Cas_RRRR_MM_DD(TDatumCas Hodnota) {
  TDatumCas dny = 0, cas = 0;
  Rozdelit_DatumCas(Hodnota, dny, cas);
  return Datum_RRRR_MM_DD(dny) + " " + Cas_Na_Text(cas);
}

// ---------------------------------------------------------------- update log

T_Aktualizace_Software_Logovani::T_Aktualizace_Software_Logovani(T_Aktualizace_Software* V)
    : Vlastnik(V) {}

std::string T_Aktualizace_Software_Logovani::Nazev_Souboru_Logu() const {
  return Z() + "/log/" + Jmeno_Pocitace() + "_ftp.log";
}

int T_Aktualizace_Software_Logovani::Otevrit() {
  // The log is uploaded: it is never written through a link (one to the password file
  // would send that to the server), nor is its folder one.
  if (platforma::Je_Odkaz(Soubor_Logu_) ||
      platforma::Je_Odkaz(Odstranit_Koncova_Lomitka(Adresar_Souboru(Soubor_Logu_))))
    return 1;
  Textovy_Soubor = Log_Otevrit_Pro_Zapis(Soubor_Logu_);
  return Textovy_Soubor >= 0 ? 0 : 1;
}

void T_Aktualizace_Software_Logovani::Zavrit() {
  Log_Zavrit_Soubor(Textovy_Soubor);
  Textovy_Soubor = -1;
}

bool T_Aktualizace_Software_Logovani::Pripsat(const std::string& Radek) {
  const std::string r = Radek + kCRLF;
  return Zapsat_Cely_Obsah(Textovy_Soubor, r.data(), r.size());
}

int T_Aktualizace_Software_Logovani::Zahajit() {
  int vysledek = 0;
  Soubor_Logu_.clear();
  if (!Adresar_Existuje(Z() + "/log")) Vytvorit_Podadresar(Z() + "/log");
  // A log folder that is a link gets no log at all: nothing is written or uploaded.
  if (platforma::Je_Odkaz(Z() + "/log")) return 1;
  Soubor_Logu_ = Nazev_Souboru_Logu();
  // A link in the log's place goes (the link itself); the log is made anew.
  if (platforma::Je_Odkaz(Soubor_Logu_)) platforma::Smazat_Soubor(Soubor_Logu_);
  if (Soubor_Existuje(Soubor_Logu_) && Velikost_Souboru(Soubor_Logu_) > 1000000) {
    const std::string zaklad = Zmenit_Priponu(Soubor_Logu_, "");
    for (int64_t n = 0;; ++n) {
      const std::string archiv = zaklad + Doplnit(n, 3);
      if (Polozka_Existuje(archiv)) continue;
      if (Log_Prejmenovat_Bez_Prepsani(Soubor_Logu_, archiv) != 0) vysledek = 1;
      break;
    }
  }
  if (Otevrit() != 0) return vysledek;
  const std::string ted = Datum_Cas_RRRR_MM_DD(Ted());
  const std::string uzivatel = Jmeno_Uzivatele();
  const std::string windows = Verze_Windows();
  const std::string ip = IP_Adresa_Pocitace();
  const auto [externi, mesto] = Externi_IP();
  Pripsat("[" + ted + "] [user: " + uzivatel + "] [Windows: " + windows + "] [IP INT: " + ip +
          "] [IP EXT: " + externi + "] [IP LOC: " + mesto + "] ");
  Zavrit();
  return vysledek;
}

int T_Aktualizace_Software_Logovani::Zapsat(const std::string& Zprava) {
  if (Soubor_Logu_.empty()) return 1;
  if (Otevrit() != 0) return 2;
  const bool ok = Pripsat("     " + CZ("•") + " " + Datum_Cas_RRRR_MM_DD(Ted()) + "     " + Zprava);
  Zavrit();
  return ok ? 0 : 3;
}

void T_Aktualizace_Software_Logovani::Ukoncit() {
  if (!Soubor_Logu_.empty() && Otevrit() == 0) {
    Pripsat("");
    Zavrit();
  }
  T_FTP_Soubory adresare;
  if (Vlastnik == nullptr || Soubor_Logu_.empty() || Vlastnik->Seznam_Adresaru(adresare) != 0) return;
  // The server keeps every computer's log in the update directory's "log"; a server
  // without one gets it made.
  const bool je_log = T_FTP::Je_V_Seznamu("log", adresare) || Vlastnik->Vytvorit_Vzdaleny_Adresar("log");
  if (je_log && Vlastnik->Zmenit_Adresar("log")) {
    Vlastnik->Upload(Soubor_Logu_, Jmeno_Souboru(Soubor_Logu_), Velikost_Souboru(Soubor_Logu_));
    Vlastnik->Zmenit_Adresar("..");
  }
  Soubor_Logu_.clear();
}

std::pair<std::string, std::string> T_Aktualizace_Software_Logovani::Externi_IP() {
  std::string sluzba = Nacist_Nastaveni_Aktualizace().IP_Sluzba;
  while (!sluzba.empty() && sluzba.back() == '/') sluzba.pop_back();
  if (sluzba.empty()) return {};
  // The download goes to the first free temporary name; making it exclusively keeps a
  // link planted under that name from redirecting the write.
  const std::string tmp = Adresar_Temp();
  std::string soubor;
  int fd = -1;
  for (int64_t n = 0; n < 10000 && fd < 0; ++n) {
    soubor = tmp + (n == 0 ? "/_of_ip_addr_.tmp" : "/_of_ip_addr_" + Int64_Na_Text(n) + ".tmp");
    if (Polozka_Existuje(soubor)) continue;
    fd = platforma::Vytvorit_Novy_Soubor(soubor);
  }
  if (fd < 0) return {};

  // No library: the header gets empty values, as without network.
  const TCurl* K = Curl();
  CURL* h = K != nullptr ? K->easy_init() : nullptr;
  bool ok = false;
  if (h != nullptr) {
    struct Cil {
      int fd;
      size_t zapsano;
      bool ok;
    } cil{fd, 0, true};
    auto zapis = +[](char* Data, size_t V, size_t N, void* C) -> size_t {
      auto* c = static_cast<Cil*>(C);
      c->zapsano += V * N;
      // An IP-information document is small; anything bigger is no such document.
      c->ok = c->ok && c->zapsano <= 65536 && Zapsat_Cely_Obsah(c->fd, Data, V * N);
      return c->ok ? V * N : 0;
    };
    const std::string url = Cp1250_Na_Utf8(sluzba) + "/json";
    K->easy_setopt(h, CURLOPT_URL, url.c_str());
    K->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    K->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    K->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    K->easy_setopt(h, CURLOPT_MAXREDIRS, 3L);
    K->easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    K->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Without network or with a service that does not answer, the header gets empty
    // values after at most 5 s of connecting or 10 s in all, and the block goes on.
    K->easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 5L);
    K->easy_setopt(h, CURLOPT_TIMEOUT, 10L);
    K->easy_setopt(h, CURLOPT_WRITEFUNCTION, zapis);
    K->easy_setopt(h, CURLOPT_WRITEDATA, &cil);
    ok = K->easy_perform(h) == CURLE_OK && cil.ok;
    K->easy_cleanup(h);
  }
  ok = platforma::Zavrit_Soubor(fd) && ok;
  std::pair<std::string, std::string> v;
  if (ok) {
    std::string text;
    Nacist_Soubor(soubor, text);
    if (!text.empty())
      v = {Ciste_Ze_Sluzby(Hodnota_Klice("\"ip\":", text), true),
           Ciste_Ze_Sluzby(Hodnota_Klice("\"city\":", text), false)};
  }
  platforma::Smazat_Soubor(soubor);
  return v;
}

std::string T_Aktualizace_Software_Logovani::Hodnota_Klice(const std::string& Klic,
                                                           const std::string& Text) {
  const size_t k = Velka_Pismena(Text).find(Velka_Pismena(Klic));
  if (k == std::string::npos) return std::string();
  const size_t q1 = Text.find('"', k + Klic.size());
  if (q1 == std::string::npos) return std::string();
  const size_t q2 = Text.find('"', q1 + 1);
  if (q2 == std::string::npos) return std::string();
  size_t a = q1 + 1, b = q2;
  while (a < b && static_cast<unsigned char>(Text[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(Text[b - 1]) <= ' ') --b;
  return Text.substr(a, b - a);
}

// ---------------------------------------------------------------- update object

T_Aktualizace_Software::T_Aktualizace_Software(bool Zobrazit_Okno) : T_FTP(Zobrazit_Okno) {
  Logovani = std::make_unique<T_Aktualizace_Software_Logovani>(this);
}

T_Aktualizace_Software::~T_Aktualizace_Software() { Logovani.reset(); }

int T_Aktualizace_Software::Precist_Text_Ze_Souboru(const std::string& Soubor, std::string& Text) {
  Text.clear();
  if (!Soubor_Existuje(Soubor)) return 1;
  std::string obsah;
  const int r = platforma::Precist_Soubor(Soubor, obsah);
  if (r == 1) return 2;
  if (r != 0) return 3;
  Text = Text_Po_Radcich(obsah);
  return 0;
}

std::string T_Aktualizace_Software::Datum_Souboru(const std::string& Soubor) {
  TMistni_Cas c;
  if (!Soubor_Existuje(Soubor) || !platforma::Cas_Zmeny_Souboru(Soubor, c)) return "0000-00-00";
  return Format_Datum(c.Rok, c.Mesic, c.Den);
}

int T_Aktualizace_Software::Posledni_Server() {
  return TIniSoubor(Z() + "/" + kSeznam).Cist_Cislo(CZ("Poslední aktualizace"), "Server", -1);
}

void T_Aktualizace_Software::Ulozit_Posledni_Server(int Index) {
  TIniSoubor(Z() + "/" + kSeznam).Zapsat_Cislo(CZ("Poslední aktualizace"), "Server", Index);
}

bool T_Aktualizace_Software::Jen_Jednou() {
  return TIniSoubor(Z() + "/ftp.ini").Cist_Cislo("aktualizace", "only one", 0) != 0;
}

int T_Aktualizace_Software::Test_Aktualizace(const T_FTP_Loginy& Loginy, const std::string& Aplikace) {
  Login = T_FTP_Login{};
  Soubory.clear();
  // The whole check, every source tried included, ends within one limit.
  Nastavit_Konec(Nacist_Nastaveni_Aktualizace().FTP_Limit_Aktualizace);
  Logovani->Zahajit();
  Logovani->Zapsat(CZ("Spuštěn test aktualizace"));
  auto chyba = [this](const std::string& Zprava, int Vysledek) {
    Logovani->Zapsat(CZ("Test aktualizace: chyba: ") + Zprava);
    Logovani->Ukoncit();
    Disconnect();
    Nastavit_Konec(0);
    return Vysledek;
  };
  // The update's libraries are loaded here, the first time a check needs them.
  if (Curl() == nullptr) return chyba(Chybi_Knihovna(Knihovna_Curl), -8);
  if (Sodium() == nullptr) return chyba(Chybi_Knihovna(Knihovna_Sodium), -8);

  // An override file of the application directory comes first.
  bool prepis = false, jen_jednou = false;
  const std::string ftp_ini = Z() + "/ftp.ini";
  if (Soubor_Existuje(ftp_ini)) {
    T_FTP_Loginy prepisy;
    Nacist_Loginy(ftp_ini, "ftp server", prepisy);
    for (const T_FTP_Login& l : prepisy) {
      if (Connect(l) == 0) {
        Login = l;
        prepis = true;
        jen_jednou = Jen_Jednou();
        break;
      }
    }
  }

  int index = -1;
  if (Login.host.empty()) {
    if (Loginy.empty()) {
      Nastavit_Konec(0);
      return -100;
    }
    if (Soubor_Existuje(Z() + "/" + kSeznam)) index = Posledni_Server();
    const int pocet = static_cast<int>(Loginy.size());
    if (index >= 0 && index < pocet && Connect(Loginy[index]) == 0) Login = Loginy[index];
    for (int i = 0; Login.host.empty() && i < pocet; ++i) {
      if (i == index) continue;
      if (Connect(Loginy[i]) == 0) {
        Login = Loginy[i];
        index = i;
      }
    }
    if (Login.host.empty()) {
      Logovani->Zapsat(CZ("Test aktualizace: chyba: FTP.Connect"));
      Logovani->Ukoncit();
      Nastavit_Konec(0);
      return -200;
    }
  }

  T_FTP_Soubory seznam;
  if (const int c = Seznam_Souboru(seznam); c != 0) return chyba("FTP.Seznam_Souboru", -300 - c);
  if (!Je_V_Seznamu(kSeznam, seznam)) return chyba(CZ("na serveru chybí aktualizace.ini"), -1);
  if (!Je_V_Seznamu(kDokonceni, seznam)) return chyba(CZ("na serveru chybí aktualizace.dat"), -2);

  // The server list and its signature are fetched quietly (no progress window) into a
  // private folder, each no longer than its fixed cap (whatever the listing announced);
  // the list is read once and not a line of it is used before those bytes passed their
  // signature.
  std::string obsah, podpis;
  int stav = 0;  // 3 not fetched, 4 not readable
  const std::string soukromy = platforma::Vytvorit_Soukromy_Adresar(Adresar_Temp());
  T_FTP_Form* okno = Okno;
  Okno = nullptr;
  if (soukromy.empty() || Download(kSeznam, soukromy + "/" + kSeznam, 0, kMax_Seznam) != 0) stav = 3;
  bool podpis_stazen = false;
  if (stav == 0) {
    podpis_stazen = Download(kSeznam + kPodpis, soukromy + "/" + kSeznam + kPodpis, 0, kMax_Podpis) == 0 &&
                    platforma::Precist_Soubor_Bez_Odkazu(soukromy + "/" + kSeznam + kPodpis, podpis, kMax_Podpis) == 0;
    if (platforma::Precist_Soubor_Bez_Odkazu(soukromy + "/" + kSeznam, obsah, kMax_Seznam) != 0) stav = 4;
  }
  Okno = okno;
  if (!soukromy.empty()) Smazat_Adresar(soukromy);
  if (stav == 3) return chyba("FTP.Download(aktualizace.ini,aktualizace.ini)", -3);
  if (stav == 4) return chyba("FTP.Precist_Text_Ze_Souboru(aktualizace.ini)", -4);
  std::string komentar;
  const TOvereni overeni =
      podpis_stazen
          ? Overit_Podpis_Obsahu(obsah, podpis, kSeznam, Nacist_Nastaveni_Aktualizace().Verejny_Klic, &komentar)
          : TOvereni::Chybi_Podpis;
  if (overeni != TOvereni::Platny)
    return chyba(CZ("aktualizace.ini nemá platný podpis (") + Popis_Overeni(overeni) + ")", -7);
  // Every application's list has the same name and key: the signature's trusted comment
  // binds it to one application, so a list served in another application's folder is
  // refused.
  std::string aplikace;
  if (Aplikace.empty() || !Pole_Komentare(komentar, "aplikace", aplikace) ||
      aplikace != Cp1250_Na_Utf8(Aplikace))
    return chyba(CZ("aktualizace.ini nepatří aplikaci ") + Aplikace, -10);
  // An older signed list served again would bring back the old version of every file
  // missing here: its signing time may not be before the newest one accepted.
  std::string cas_text;
  int64_t cas = -1;
  if (!Pole_Komentare(komentar, "timestamp", cas_text) || !Nezaporne_Cislo(cas_text, cas))
    return chyba(CZ("aktualizace.ini nemá čas podpisu"), -9);
  const std::string klic_casu = kCas_Podpisu + Aplikace;
  int64_t prijaty = -1;
  std::map<std::string, std::string> casy;  // the signing times kept for every application
  {
    const TIniSoubor mistni(Z() + "/" + kSeznam);
    for (const std::string& k : mistni.Klice(Sekce_Pameti()))
      if (k.rfind(kCas_Podpisu, 0) == 0) casy[k] = mistni.Cist_Text(Sekce_Pameti(), k, "");
    if (const auto it = casy.find(klic_casu); it != casy.end()) Nezaporne_Cislo(it->second, prijaty);
  }
  if (cas < prijaty)
    return chyba(CZ("aktualizace.ini je starší než přijatý seznam (podepsán ") + cas_text + ", " +
                     CZ("přijatý ") + Int64_Na_Text(prijaty) + ")",
                 -9);

  const std::string text = Text_Po_Radcich(obsah);
  TPoleString pole;
  Seznam_To_Pole(text, kCRLF, pole, true);
  if (pole.empty()) return chyba("Seznam_To_Pole(Aktualizace.Ini)", -5);

  T_Soubory_Aktualizace server;
  std::map<std::string, std::string> otisky;  // name -> SHA-256 from the signed list
  std::map<std::string, int64_t> velikosti;   // name -> size from the signed list
  bool rovnitko = false;
  for (const std::string& radek : pole) {
    const size_t p = radek.find('=');
    if (p == std::string::npos) {
      std::string nazev, otisk;
      int64_t velikost = 0;
      if (Cist_Radek_Otisku(radek, nazev, otisk)) otisky[nazev] = otisk;
      if (Cist_Radek_Velikosti(radek, nazev, velikost)) velikosti[nazev] = velikost;
      continue;
    }
    rovnitko = true;
    const std::string nazev = radek.substr(0, p);
    // The list is one version: a name that may not be installed refuses all of it.
    if (!Pripustny_Nazev(nazev)) {
      std::string citace = nazev;  // control bytes never reach the log
      for (char& c : citace)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
      return chyba(CZ("nepřípustný název souboru \"") + citace + "\"", -11);
    }
    server.push_back({nazev, radek.substr(p + 1), 0});
  }
  if (!rovnitko) return chyba("pos(\"=\",Pole[i])=0", -6);

  // The list passed: it becomes the local aktualizace.ini, which also keeps the source
  // that answered and the signing times accepted.
  Umistit(Z() + "/" + kSeznam, obsah, false);
  casy[klic_casu] = Int64_Na_Text(cas);
  {
    TIniSoubor mistni(Z() + "/" + kSeznam);
    for (const auto& [k, v] : casy) mistni.Zapsat_Text(Sekce_Pameti(), k, v);
  }

  T_Soubory_Aktualizace mistni;
  for (const T_Soubor_Aktualizace& s : server) {
    const std::string cesta = A() + "/" + s.Nazev;
    const int64_t v = Velikost_Souboru(cesta);
    mistni.push_back({s.Nazev, Datum_Souboru(cesta), v < 0 ? 0 : v});
  }
  if (index >= 0) Ulozit_Posledni_Server(index);
  if (prepis && jen_jednou) platforma::Smazat_Soubor(ftp_ini);

  // Every file the signed list names that is newer than the local copy belongs to the
  // update, whether or not the server's listing shows it: what the listing hides or
  // cannot size makes the installation fail, never leaves a file of the old version.
  auto velikost = [&velikosti](const std::string& Nazev) {
    const auto it = velikosti.find(Nazev);
    return it == velikosti.end() ? int64_t{-1} : it->second;
  };
  for (size_t k = 0; k < server.size(); ++k) {
    if (server[k].Datum > mistni[k].Datum)
      Soubory.push_back({server[k].Nazev, mistni[k].Datum, server[k].Datum, mistni[k].Velikost,
                         velikost(server[k].Nazev), otisky[server[k].Nazev]});
  }

  if (Soubory.empty()) {
    Logovani->Zapsat(CZ("Ukončen test aktualizace: žádná nová aktualizace (") + Cesta_Programu() +
                     ": " + Int64_Na_Text(Velikost_Souboru(Cesta_Programu())) + ")");
    Logovani->Ukoncit();
    Disconnect();
    Nastavit_Konec(0);
    return 0;
  }
  Logovani->Zapsat(CZ("Ukončen test aktualizace: nalezena nová aktualizace... Počet souborů: ") +
                   Int64_Na_Text(static_cast<int64_t>(Soubory.size())));
  for (size_t i = 0; i < Soubory.size(); ++i)
    Logovani->Zapsat("     Soubor " + Int64_Na_Text(static_cast<int64_t>(i + 1)) + ": " + Soubory[i].Nazev);
  okno = Okno;
  Okno = nullptr;
  Logovani->Ukoncit();
  Okno = okno;
  Disconnect();
  Nastavit_Konec(0);

  bool dat_v_seznamu = false;
  for (const T_Aktualizace_Software_Soubor& s : Soubory) dat_v_seznamu |= s.Nazev == kDokonceni;
  if (!Soubor_Existuje(A() + "/" + kDokonceni) && !dat_v_seznamu)
    Soubory.push_back({kDokonceni, "0000-00-00", Datum_RRRR_MM_DD(Ted()), 0, velikost(kDokonceni),
                       otisky[kDokonceni]});
  return static_cast<int>(Soubory.size());
}

// ---------------------------------------------------------------- installation

int T_Aktualizace_Software::Vytvorit_Adresar(const std::string& Cesta) {
  const std::string cesta = Odstranit_Koncova_Lomitka(Cesta);
  if (cesta.empty()) return 1;
  if (Adresar_Existuje(cesta)) return 0;
  // Every level above is made as the directory creation does; only the last level's
  // failure is told apart.
  const std::string nad = Odstranit_Koncova_Lomitka(Adresar_Souboru(cesta));
  if (!nad.empty() && Vytvorit_Podadresar(nad) != 0) return 2;
  return platforma::Vytvorit_Adresar(cesta) && Adresar_Existuje(cesta) ? 0 : 3;
}

void T_Aktualizace_Software::Smazat_Adresar(const std::string& Cesta) {
  if (Cesta.empty()) return;
  const std::string cesta = Odstranit_Koncova_Lomitka(Cesta);
  if (cesta.empty()) return;  // never the root
  // A link or junction in the folder's place is left alone: what it points to is not
  // the folder's.
  if (platforma::Je_Odkaz(cesta)) return;
  platforma::Nastavit_Normalni(cesta);
  std::vector<platforma::TPolozka_Adresare> polozky;
  if (!platforma::Cist_Adresar(cesta, polozky)) return;
  int chyby = 0;
  for (const platforma::TPolozka_Adresare& p : polozky) {
    const std::string cela = cesta + "/" + p.Nazev;
    if (p.Adresar) {
      Smazat_Adresar(cela);
    } else {
      platforma::Nastavit_Normalni(cela);
      if (!platforma::Smazat_Soubor(cela)) ++chyby;
    }
  }
  if (chyby > 0) return;
  platforma::Odstranit_Adresar(cesta);
}

bool T_Aktualizace_Software::Vratit_Zpet(const std::string& A, const std::string& B,
                                         const std::vector<std::pair<std::string, bool>>& Umistene) {
  size_t vraceno = 0;
  for (auto it = Umistene.rbegin(); it != Umistene.rend(); ++it) {
    const std::string na = A + "/" + it->first;
    if (it->second) {
      // The backup's copy keeps the old content, access bits and date.
      const std::string z = B + "/" + it->first;
      if (platforma::Kopirovat_Soubor(z, na, true))
        ++vraceno;
      else
        Logovani->Zapsat(CZ("Aktualizace: chyba: návrat: Windows.CopyFile(") + z + " -> " + na + ")");
    } else {
      platforma::Nastavit_Normalni(na);
      if (platforma::Smazat_Soubor(na))
        ++vraceno;
      else
        Logovani->Zapsat(CZ("Aktualizace: chyba: návrat: Windows.DeleteFile(") + na + ")");
    }
  }
  if (vraceno == Umistene.size()) {
    Logovani->Zapsat(CZ("Aktualizace: návrat: obnoven původní stav (souborů: ") +
                     Int64_Na_Text(static_cast<int64_t>(vraceno)) + ")");
    return true;
  }
  Logovani->Zapsat(CZ("Aktualizace: chyba: návrat se nezdařil, zálohy zůstávají v ") + B);
  return false;
}

int T_Aktualizace_Software::Aktualizuj(bool Ukoncit_Po_Spusteni, TOznameni Pri_Startu,
                                       TOznameni Pred_Spustenim) {
  Navrat_Selhal = false;
  if (Login.host.empty() || Soubory.empty()) return 0;
  if (Pri_Startu) Pri_Startu();
  // The whole installation ends within one limit, however slowly the server sends.
  Nastavit_Konec(Nacist_Nastaveni_Aktualizace().FTP_Limit_Aktualizace);
  Logovani->Zahajit();
  Logovani->Zapsat(CZ("Spuštěna aktualizace"));
  if (const int c = Connect(Login); c != 0) {
    if (Curl() == nullptr) Logovani->Zapsat(CZ("Aktualizace: chyba: ") + Chybi_Knihovna(Knihovna_Curl));
    Logovani->Zapsat("Aktualizace: chyba: FTP.Connect");
    Logovani->Ukoncit();
    Nastavit_Konec(0);
    return 100 + c;
  }
  const std::string a = A();
  std::string b, d;  // backup and download directories once made
  // Stored names put into the application directory so far, each with whether a file
  // of that name was there before (and so has its copy in the backup).
  std::vector<std::pair<std::string, bool>> umistene;
  std::vector<std::string> zalohovane;  // stored names backed up
  auto konec = [&](const std::string& Zprava, int Vysledek) {
    Logovani->Zapsat(Zprava);
    // All or nothing: what this run replaced gets its old version back, what it added
    // goes; the backup is kept (and named) when anything could not be put back.
    if (!umistene.empty() && !Vratit_Zpet(a, b, umistene)) {
      b.clear();
      Navrat_Selhal = true;
    }
    Logovani->Ukoncit();
    Disconnect();
    Nastavit_Konec(0);
    if (!b.empty()) Smazat_Adresar(b);
    if (!d.empty()) Smazat_Adresar(d);
    return Vysledek;
  };

  // The backup holds the files this update replaces, under their stored names: a new
  // executable lands beside the old one, which is never touched. Its folder is made new
  // and is the user's alone (a kept ftp.ini is nobody else's to read).
  b = Novy_Adresar("_Old_");
  if (b.empty())
    return konec("Aktualizace: chyba: Vytvorit_Adresar(" + a + "/_Old_" + Datum_RRRR_MM_DD(Ted()) + ")", 203);
  for (const T_Aktualizace_Software_Soubor& s : Soubory) {
    const std::string ulozeny = Ulozeny_Nazev(s.Nazev);
    const std::string z = a + "/" + ulozeny, na = b + "/" + ulozeny;
    if (!Soubor_Existuje(z)) continue;
    if (!platforma::Kopirovat_Soubor(z, na))
      return konec("Aktualizace: chyba: Windows.CopyFile(" + z + " -> " + na + ")", 1);
    zalohovane.push_back(ulozeny);
  }

  // Downloads go into a private folder of the temporary directory, never into the
  // application directory.
  d = platforma::Vytvorit_Soukromy_Adresar(Adresar_Temp());
  if (d.empty()) return konec("Aktualizace: chyba: Vytvorit_Adresar(" + Adresar_Temp() + ")", 303);
  for (const T_Aktualizace_Software_Soubor& s : Soubory) {
    // The signed list names every file's size: a download stops at it.
    if (s.Velikost_Server < 0)
      return konec(CZ("Aktualizace: chyba: soubor ") + s.Nazev + CZ(" nemá platný podpis (seznam na serveru "
                                                                     "neuvádí velikost souboru)"),
                   7);
    const std::string l = d + "/" + Ulozeny_Nazev(s.Nazev);
    const std::string popis = s.Nazev + " -> " + l + ", " + Int64_Na_Text(s.Velikost_Server) + ")";
    if (Download(s.Nazev, l, s.Velikost_Server, s.Velikost_Server) != 0)
      return konec("Aktualizace: chyba: FTP.Download(" + popis, 3);
    Logovani->Zapsat("Aktualizace: OK: FTP.Download(" + popis);
    // Its signature comes along; a file without one cannot pass the check below.
    if (Download(s.Nazev + kPodpis, l + kPodpis, 0, kMax_Podpis) != 0)
      return konec("Aktualizace: chyba: FTP.Download(" + s.Nazev + kPodpis + " -> " + l + kPodpis +
                       ", 0)",
                   3);
  }

  // Nothing reaches the application directory before every file passed its check. A
  // signature vouches for the name in the server list, the one the file is known by
  // (the finishing program puts new executables in place under it).
  const std::string klic = Nacist_Nastaveni_Aktualizace().Verejny_Klic;
  auto chybny_podpis = [&](const std::string& Nazev, TOvereni r) {
    return konec(CZ("Aktualizace: chyba: soubor ") + Nazev + CZ(" nemá platný podpis (") +
                     Popis_Overeni(r) + ")",
                 7);
  };
  std::string obsah;
  bool dat_v_aktualizaci = false;
  for (const T_Aktualizace_Software_Soubor& s : Soubory) {
    const std::string l = d + "/" + Ulozeny_Nazev(s.Nazev);
    if (const TOvereni r = Overeny_Obsah(l, l + kPodpis, s.Nazev, klic, obsah, &s.Otisk, s.Velikost_Server); r != TOvereni::Platny)
      return chybny_podpis(s.Nazev, r);
    dat_v_aktualizaci |= s.Nazev == kDokonceni;
  }
  // A finishing program that is not part of this update must pass as well: against the
  // signature kept beside it, or else the one on the server. The bytes that passed are
  // the ones started.
  const std::string f = a + "/" + kDokonceni;
  std::string dokonceni, podpis_dokonceni;
  bool dokonceni_overeno = false;
  if (!dat_v_aktualizaci && Soubor_Existuje(f)) {
    TOvereni r = Overeny_Obsah(f, f + kPodpis, kDokonceni, klic, dokonceni);
    if (r != TOvereni::Platny) {
      const std::string p = d + "/" + kDokonceni + kPodpis;
      r = Download(kDokonceni + kPodpis, p, 0, kMax_Podpis) == 0
              ? Overeny_Obsah(f, p, kDokonceni, klic, dokonceni)
              : TOvereni::Chybi_Podpis;
      if (r != TOvereni::Platny) return chybny_podpis(kDokonceni, r);
      platforma::Precist_Soubor_Bez_Odkazu(p, podpis_dokonceni, kMax_Podpis);
    }
    dokonceni_overeno = true;
  }

  // Nothing is put in place when the finishing program is missing: it could not be
  // started after a complete installation.
  if (!dat_v_aktualizaci && !Soubor_Existuje(f))
    return konec("Aktualizace: chyba: Aktualizace.dat nenalezen...)", 5);

  // Each file is read from the private download once more, checked, and exactly those
  // bytes are written; only the finishing program may run.
  for (T_Aktualizace_Software_Soubor& s : Soubory) {
    Pockat_100_ms();
    const std::string ulozeny = Ulozeny_Nazev(s.Nazev);
    const std::string z = d + "/" + ulozeny, na = a + "/" + ulozeny;
    if (const TOvereni r = Overeny_Obsah(z, z + kPodpis, s.Nazev, klic, obsah, &s.Otisk, s.Velikost_Server); r != TOvereni::Platny)
      return chybny_podpis(s.Nazev, r);
    const bool je_dokonceni = s.Nazev == kDokonceni;
    if (je_dokonceni) {
      dokonceni = obsah;
      dokonceni_overeno = true;
    }
    s.Nazev = ulozeny;
    const bool byl = std::find(zalohovane.begin(), zalohovane.end(), ulozeny) != zalohovane.end();
    if (!Umistit(na, obsah, je_dokonceni))
      return konec("Aktualizace: chyba: Windows.CopyFile(" + z + " -> " + na + ")", 4);
    umistene.emplace_back(ulozeny, byl);
    if (je_dokonceni && platforma::Precist_Soubor_Bez_Odkazu(z + kPodpis, podpis_dokonceni, kMax_Podpis) != 0)
      podpis_dokonceni.clear();
  }
  // Every file is in place: the installation is complete and its backup is no longer
  // needed. The finishing program's signature stays beside it, so the next update can
  // check it.
  umistene.clear();
  if (!podpis_dokonceni.empty()) Umistit(f + kPodpis, podpis_dokonceni, false);
  Smazat_Adresar(b);
  Smazat_Adresar(d);
  b.clear();
  d.clear();

  if (!Soubor_Existuje(f) || !dokonceni_overeno)
    return konec("Aktualizace: chyba: Aktualizace.dat nenalezen...)", 5);
  const std::string argumenty = Argumenty_Programu();
  Pockat_100_ms();
  if (Pred_Spustenim) Pred_Spustenim();
  // Started is what passed: the checked bytes are put in place afresh (never through a
  // link, executable) right before the start.
  int64_t pid = 0;
  if (!Umistit(f, dokonceni, true) || !Spustit_Program(f, argumenty, true, pid))
    return konec(CZ("Aktualizace: chyba: Aplikace \"") + f + CZ("\" nebyla spuštěna...)"), 6);
  Logovani->Zapsat(CZ("Ukončena aktualizace: Download souborů proběhl úspěšně..."));
  Logovani->Ukoncit();
  Disconnect();
  Nastavit_Konec(0);
  if (Ukoncit_Po_Spusteni) {
    // The update is handed to the finishing program: the process ends here at once.
    std::fflush(nullptr);
    std::_Exit(0);
  }
  return 0;
}
