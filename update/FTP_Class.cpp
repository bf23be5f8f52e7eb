#include "update/FTP_Class.h"
#include "update/Knihovny_Aktualizace.h"


#include <chrono>
#include <cmath>

#include "config/Ini_Soubor.h"
#include "platform/Platforma.h"
#include "platform/Soubor_Obsah.h"
#include "platform/Soubory_Aktualizace.h"
#include "ui/Aplikace.h"
#include "update/Nastaveni_Aktualizace.h"
#include "util/Kopie_souboru.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

// Time-outs of every FTP exchange (a limit timer could never fire while a call
// blocks the only thread, so libcurl enforces them):
// - connecting (TCP and greeting) gives up after 5 s: Connect returns 2;
// - a server that leaves a command unanswered for 20 s fails that call;
// - a transfer slower than 1 byte/s for 30 s is aborted;
// - beyond these, every request has a total limit from the "Aktualizace" settings (one
//   command, one whole listing with its size queries, one transfer), so a server that
//   trickles its answers cannot hold the caller either. A request that runs out of time
//   is aborted, its connection closed, and the call returns its failure code.
constexpr long kPripojeni_s = 5;
constexpr long kOdpoved_s = 20;
constexpr long kPomalost_s = 30;

using THodiny = std::chrono::steady_clock;

// Settings in seconds as libcurl's milliseconds; capped so a 32-bit long holds them.
long Milisekundy(int32_t Sekundy) {
  return static_cast<long>(std::min<int32_t>(Sekundy, 2000000)) * 1000L;
}

// A host text may carry ":port"; anything that would change what the URL means is
// refused, so a login file cannot turn the request into another one.
bool Platny_Host(const std::string& Host) {
  if (Host.empty()) return false;
  for (unsigned char c : Host)
    if (c <= ' ' || c >= 0x7f || c == '/' || c == '\\' || c == '@' || c == '?' || c == '#')
      return false;
  return true;
}

// Info a request without a transfer reports as its body (sizes, dates) is not wanted.
size_t Zahodit(char*, size_t Velikost, size_t Pocet, void*) { return Velikost * Pocet; }

size_t Pridat_Do_Textu(char* Data, size_t Velikost, size_t Pocet, void* Cil) {
  static_cast<std::string*>(Cil)->append(Data, Velikost * Pocet);
  return Velikost * Pocet;
}

// The reply to SIZE is "213 <bytes>"; any other reply, or a text that is no number,
// means that the name has no size.
bool Velikost_Z_Odpovedi(const std::string& Odpovedi, int64_t& Velikost) {
  std::string text;
  bool nalezeno = false;
  for (size_t p = 0; p < Odpovedi.size();) {
    size_t e = Odpovedi.find('\n', p);
    if (e == std::string::npos) e = Odpovedi.size();
    std::string radek = Odpovedi.substr(p, e - p);
    if (!radek.empty() && radek.back() == '\r') radek.pop_back();
    if (radek.rfind("213 ", 0) == 0) {
      text = radek.substr(4);
      nalezeno = true;
    }
    p = e + 1;
  }
  if (!nalezeno || text.empty() || text.size() > 18) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  Velikost = v;
  return true;
}

bool Ma_Ridici_Znaky(const std::string& Text) {
  for (unsigned char c : Text)
    if (c < 0x20 || c == 0x7f) return true;
  return false;
}

// Names of a listing, one a line (CR LF or LF).
std::vector<std::string> Radky(const std::string& Text) {
  std::vector<std::string> v;
  for (size_t p = 0; p < Text.size();) {
    size_t e = Text.find('\n', p);
    if (e == std::string::npos) e = Text.size();
    std::string r = Text.substr(p, e - p);
    if (!r.empty() && r.back() == '\r') r.pop_back();
    if (!r.empty()) v.push_back(Utf8_Na_Cp1250(r));
    p = e + 1;
  }
  return v;
}

}  // namespace

// The libcurl easy handle keeps one control connection; beside it the wrapper keeps the
// host, the credentials and the current remote directory that every URL is built from.
struct T_FTP::TKlient {
  CURL* h = nullptr;
  CURLM* m = nullptr;                 // holds the connection between requests
  std::string Host;
  std::string User;                   // UTF-8, as sent
  std::string Heslo;                  // UTF-8, as sent
  bool Absolutni = false;             // the directory starts at the server's root
  std::vector<std::string> Adresar;   // its levels (cp1250); none: the login directory
  std::string Odpovedi;               // server replies to the last request
  TNastaveni_Aktualizace N;           // limits and TLS, read on every Connect
  T_FTP* Vlastnik = nullptr;
  const TCurl* C = nullptr;           // the loaded libcurl; none: no handles either

  explicit TKlient(T_FTP* V) : Vlastnik(V), C(Curl()) {
    if (C == nullptr) return;  // the library is missing: no client
    h = C->easy_init();
    m = C->multi_init();
    if (m == nullptr && h != nullptr) {
      C->easy_cleanup(h);
      h = nullptr;
    }
  }
  ~TKlient() {
    if (h != nullptr) C->easy_cleanup(h);
    if (m != nullptr) C->multi_cleanup(m);  // closes the connection it holds
  }
  TKlient(const TKlient&) = delete;
  TKlient& operator=(const TKlient&) = delete;

  std::string Escapovat(const std::string& Cast) const {
    const std::string utf8 = Cp1250_Na_Utf8(Cast);
    char* e = C->easy_escape(h, utf8.c_str(), static_cast<int>(utf8.size()));
    if (e == nullptr) return std::string();
    std::string v = e;
    C->free(e);
    return v;
  }

  // URL of a directory, or of a name in it. With the single-CWD method libcurl enters
  // the directory part with one CWD; a leading %2F makes it absolute.
  std::string Url(bool Abs, const std::vector<std::string>& Cesta, const std::string& Nazev) const {
    std::string c = Abs ? "%2F" : "";
    for (size_t i = 0; i < Cesta.size(); ++i) {
      if (i > 0) c += "/";
      c += Escapovat(Cesta[i]);
    }
    if (!c.empty()) c += "/";
    return "ftp://" + Host + "/" + c + Escapovat(Nazev);
  }
  std::string Url(const std::string& Nazev) const { return Url(Absolutni, Adresar, Nazev); }

  // Fresh options for one request that must end within Limit_ms: whatever the last
  // request set is forgotten, the connection stays.
  void Pripravit(const std::string& Adresa, long Limit_ms) {
    if (Vlastnik->Ma_Konec_) {
      const long zbyva = static_cast<long>(std::max<int64_t>(
          0, std::chrono::duration_cast<std::chrono::milliseconds>(Vlastnik->Konec_ - THodiny::now()).count()));
      Limit_ms = std::min(Limit_ms, zbyva);
    }
    C->easy_reset(h);
    Odpovedi.clear();
    C->easy_setopt(h, CURLOPT_URL, Adresa.c_str());
    C->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "ftp");
    C->easy_setopt(h, CURLOPT_USERNAME, User.c_str());
    C->easy_setopt(h, CURLOPT_PASSWORD, Heslo.c_str());
    C->easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    C->easy_setopt(h, CURLOPT_FTP_USE_EPSV, 0L);  // PASV, which every update server speaks
    C->easy_setopt(h, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    C->easy_setopt(h, CURLOPT_CONNECTTIMEOUT, kPripojeni_s);
    C->easy_setopt(h, CURLOPT_SERVER_RESPONSE_TIMEOUT, kOdpoved_s);
    C->easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    C->easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kPomalost_s);
    C->easy_setopt(h, CURLOPT_TIMEOUT_MS, Limit_ms > 0 ? Limit_ms : 1L);
    if (N.FTP_TLS) {
      // Explicit FTPS: AUTH TLS before the login, protected data connections, and the
      // server's certificate checked against the CA file and the host name. A server
      // without TLS is refused.
      C->easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
      C->easy_setopt(h, CURLOPT_FTPSSLAUTH, static_cast<long>(CURLFTPAUTH_TLS));
      C->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
      C->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
      if (!N.FTP_CA_Soubor.empty()) {
        // UTF-8: the Windows build's libcurl opens file names as Unicode.
        const std::string ca = Cp1250_Na_Utf8(N.FTP_CA_Soubor);
        C->easy_setopt(h, CURLOPT_CAINFO, ca.c_str());
      }
      // Windows' TLS asks for the revocation list of every certificate of the chain; a
      // private CA usually publishes none. A certificate listed as revoked is still
      // refused; only a list that cannot be had is no reason to refuse. Other TLS
      // libraries ignore the option.
      C->easy_setopt(h, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_REVOKE_BEST_EFFORT));
    }
    C->easy_setopt(h, CURLOPT_TRANSFERTEXT, 0L);  // TYPE I
    C->easy_setopt(h, CURLOPT_HEADERFUNCTION, Pridat_Do_Textu);
    C->easy_setopt(h, CURLOPT_HEADERDATA, &Odpovedi);
    C->easy_setopt(h, CURLOPT_WRITEFUNCTION, Zahodit);
  }

  // Runs the prepared request. The multi interface is driven here with short waits:
  // libcurl 7.88 leaves the data connection that is still being made after PASV out
  // of its wait and would sleep a whole second on every transfer. The time-outs set in
  // Pripravit still end a request that hangs.
  CURLcode Provest() {
    if (C->multi_add_handle(m, h) != CURLM_OK) return CURLE_FAILED_INIT;
    CURLcode vysledek = CURLE_OK;
    int bezi = 1;
    while (bezi > 0) {
      if (C->multi_perform(m, &bezi) != CURLM_OK) {
        vysledek = CURLE_FAILED_INIT;
        break;
      }
      if (bezi > 0 && C->multi_poll(m, nullptr, 0, 10, nullptr) != CURLM_OK) {
        vysledek = CURLE_FAILED_INIT;
        break;
      }
    }
    int zbyva = 0;
    while (CURLMsg* zprava = C->multi_info_read(m, &zbyva))
      if (zprava->msg == CURLMSG_DONE && zprava->easy_handle == h) vysledek = zprava->data.result;
    C->multi_remove_handle(m, h);
    return vysledek;
  }

  // A request without a transfer: logs in when needed, enters the URL's directory and,
  // for a name, asks for its size.
  CURLcode Bez_Prenosu(const std::string& Adresa, long Limit_ms) {
    Pripravit(Adresa, Limit_ms);
    C->easy_setopt(h, CURLOPT_NOBODY, 1L);
    return Provest();
  }
  CURLcode Prikaz(const std::string& Adresa) {
    return Bez_Prenosu(Adresa, Milisekundy(N.FTP_Limit_Prikazu));
  }

  void Sledovat_Prubeh() {
    C->easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    C->easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &TKlient::Prubeh);
    C->easy_setopt(h, CURLOPT_XFERINFODATA, this);
  }

  static int Prubeh(void* Klient, curl_off_t, curl_off_t Stazeno, curl_off_t, curl_off_t) {
    static_cast<TKlient*>(Klient)->Vlastnik->FTPWork(static_cast<int64_t>(Stazeno));
    return 0;
  }
};

T_FTP::T_FTP(bool Zobrazit_Okno) {
  FTP = std::make_unique<TKlient>(this);
  // The window needs a running widget application; without one the object works
  // without it.
  if (Zobrazit_Okno && Okna_K_Dispozici()) {
    Okno_Vlastni = std::make_unique<T_FTP_Form>();
    Okno = Okno_Vlastni.get();
  }
}

T_FTP::~T_FTP() {
  Disconnect();
  Okno = nullptr;
}

bool T_FTP::Obnovit_Klienta() {
  FTP = std::make_unique<TKlient>(this);
  return FTP->h != nullptr;
}

int T_FTP::Connect(const T_FTP_Login& Login) {
  Disconnect();
  if (FTP == nullptr || FTP->h == nullptr) {
    if (!Obnovit_Klienta()) return 1;
  }
  FTP->N = Nacist_Nastaveni_Aktualizace();
  FTP->Host = Login.host;
  FTP->User = Cp1250_Na_Utf8(Login.user);
  FTP->Heslo = Cp1250_Na_Utf8(Login.password);
  FTP->Absolutni = false;
  FTP->Adresar.clear();
  // Connect and log in (the login directory needs no CWD).
  if (!Platny_Host(Login.host) || FTP->Prikaz(FTP->Url("")) != CURLE_OK) {
    // A failed connection may leave the handle in any state: start afresh.
    return Obnovit_Klienta() ? 2 : 1;
  }
  Pripojeno_ = true;
  // The remote directory; a leading "/" starts at the server's root.
  const std::string& a = Login.address;
  bool abs = !a.empty() && a[0] == '/';
  std::vector<std::string> cesta;
  for (size_t p = 0; p <= a.size();) {
    size_t e = a.find('/', p);
    if (e == std::string::npos) e = a.size();
    const std::string cast = a.substr(p, e - p);
    if (!cast.empty() && cast != ".") cesta.push_back(cast);
    p = e + 1;
  }
  if (abs || !cesta.empty()) {
    if (FTP->Prikaz(FTP->Url(abs, cesta, "")) != CURLE_OK) {
      Disconnect();
      return 3;
    }
  }
  FTP->Absolutni = abs;
  FTP->Adresar = cesta;
  return 0;
}

void T_FTP::Disconnect() {
  if (!Pripojeno_) return;
  Pripojeno_ = false;
  Obnovit_Klienta();  // the old handle goes, and its connection with it
}

bool T_FTP::Zmenit_Adresar(const std::string& Adresar) {
  if (!Pripojeno_ || Adresar.empty()) return false;
  std::vector<std::string> cesta = FTP->Adresar;
  if (Adresar == "..") {
    if (!cesta.empty() && cesta.back() != "..")
      cesta.pop_back();
    else if (!FTP->Absolutni)
      cesta.push_back("..");
  } else if (Adresar != ".") {
    if (Adresar.find('/') != std::string::npos) return false;
    cesta.push_back(Adresar);
  }
  if (FTP->Prikaz(FTP->Url(FTP->Absolutni, cesta, "")) != CURLE_OK) return false;
  FTP->Adresar = cesta;
  return true;
}

bool T_FTP::Vytvorit_Vzdaleny_Adresar(const std::string& Adresar) {
  if (!Pripojeno_ || Adresar.empty() || Adresar == "." || Adresar == ".." ||
      Adresar.find('/') != std::string::npos)
    return false;
  std::vector<std::string> cesta = FTP->Adresar;
  cesta.push_back(Adresar);
  // Entering a missing directory makes it (MKD) first.
  FTP->Pripravit(FTP->Url(FTP->Absolutni, cesta, ""), Milisekundy(FTP->N.FTP_Limit_Prikazu));
  FTP->C->easy_setopt(FTP->h, CURLOPT_NOBODY, 1L);
  FTP->C->easy_setopt(FTP->h, CURLOPT_FTP_CREATE_MISSING_DIRS, static_cast<long>(CURLFTP_CREATE_DIR));
  return FTP->Provest() == CURLE_OK;
}

void T_FTP::Nastavit_Konec(int32_t Sekund) {
  Ma_Konec_ = Sekund > 0;
  Konec_ = THodiny::now() + std::chrono::milliseconds(Milisekundy(Sekund));
}

int T_FTP::Seznam_Souboru(T_FTP_Soubory& Cil) { return Seznam(Cil, false); }
int T_FTP::Seznam_Adresaru(T_FTP_Soubory& Cil) { return Seznam(Cil, true); }

int T_FTP::Seznam(T_FTP_Soubory& Cil, bool Adresare) {
  Cil.clear();
  if (!Pripojeno_) return 2;
  // The listing with all its size queries ends within one limit; its text and its
  // names are capped, so an endless or huge listing fails instead of filling memory.
  const THodiny::time_point konec =
      THodiny::now() + std::chrono::milliseconds(Milisekundy(FTP->N.FTP_Limit_Vypisu));
  auto zbyva_ms = [&konec] {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(konec - THodiny::now()).count());
  };
  std::vector<std::string> jmena;
  try {
    struct Vypis {
      std::string text;
      size_t nejvic;
    } vypis{std::string(), static_cast<size_t>(FTP->N.FTP_Max_Vypis)};
    auto pridat = +[](char* Data, size_t V, size_t N, void* C) -> size_t {
      auto* v = static_cast<Vypis*>(C);
      if (v->text.size() + V * N > v->nejvic) return 0;  // too long: the transfer is aborted
      v->text.append(Data, V * N);
      return V * N;
    };
    FTP->Pripravit(FTP->Url(""), zbyva_ms());
    FTP->C->easy_setopt(FTP->h, CURLOPT_DIRLISTONLY, 1L);  // NLST
    FTP->C->easy_setopt(FTP->h, CURLOPT_WRITEFUNCTION, pridat);
    FTP->C->easy_setopt(FTP->h, CURLOPT_WRITEDATA, &vypis);
    if (FTP->Provest() != CURLE_OK) return 2;
    jmena = Radky(vypis.text);
    if (jmena.size() > static_cast<size_t>(FTP->N.FTP_Max_Polozek)) return 2;
    for (const std::string& jmeno : jmena) {
      if (jmeno == "." || jmeno == ".." || Ma_Ridici_Znaky(jmeno)) continue;  // no such name can be asked for
      const long zbyva = zbyva_ms();
      if (zbyva <= 0) return 2;
      int64_t velikost = -1;
      // SIZE of every name; a name without a size is taken for a directory.
      const CURLcode r = FTP->Bez_Prenosu(FTP->Url(jmeno), std::min(zbyva, Milisekundy(FTP->N.FTP_Limit_Prikazu)));
      const bool ma_velikost = r == CURLE_OK && Velikost_Z_Odpovedi(FTP->Odpovedi, velikost);
      if (r != CURLE_OK && r != CURLE_REMOTE_FILE_NOT_FOUND && r != CURLE_FTP_COULDNT_RETR_FILE &&
          r != CURLE_REMOTE_ACCESS_DENIED)
        return 2;  // the connection itself failed, or the time ran out
      if (!Adresare && ma_velikost) Cil.push_back({jmeno, velikost});
      if (Adresare && !ma_velikost) Cil.push_back({jmeno, 0});
    }
  } catch (const std::bad_alloc&) {
    Cil.clear();
    return 1;
  }
  return 0;
}

int T_FTP::Download(const std::string& Vzdaleny, const std::string& Lokalni, int64_t Velikost,
                    int64_t Nejvic) {
  // An existing file is replaced: it goes first, and the new one is made exclusively, so
  // a link planted under the name cannot redirect the write.
  if (Soubor_Existuje(Lokalni)) platforma::Smazat_Soubor(Lokalni);
  Zobrazit_Prubeh(CZ("Stahuji soubor ") + Vzdaleny + "...",
                  static_cast<int32_t>(static_cast<uint32_t>(Velikost)));
  int vysledek = 1;
  if (Pripojeno_ && !Vzdaleny.empty()) {
    const int fd = platforma::Vytvorit_Novy_Soubor(Lokalni);
    if (fd >= 0) {
      // A file is never longer than its limit: the transfer stops the moment it would pass.
      struct Cil {
        int fd;
        int64_t zapsano;
        int64_t nejvic;
        bool ok;
      } cil{fd, 0, Nejvic >= 0 ? Nejvic : FTP->N.FTP_Max_Soubor, true};
      auto zapis = +[](char* Data, size_t V, size_t N, void* C) -> size_t {
        auto* c = static_cast<Cil*>(C);
        const int64_t n = static_cast<int64_t>(V * N);
        c->ok = c->ok && c->zapsano + n <= c->nejvic && Zapsat_Cely_Obsah(c->fd, Data, V * N);
        c->zapsano += n;
        return c->ok ? V * N : 0;
      };
      FTP->Pripravit(FTP->Url(Vzdaleny), Milisekundy(FTP->N.FTP_Limit_Prenosu));
      FTP->C->easy_setopt(FTP->h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cil.nejvic));
      FTP->C->easy_setopt(FTP->h, CURLOPT_WRITEFUNCTION, zapis);
      FTP->C->easy_setopt(FTP->h, CURLOPT_WRITEDATA, &cil);
      FTP->Sledovat_Prubeh();
      const CURLcode r = FTP->Provest();
      const bool zavreno = platforma::Zavrit_Soubor(fd);
      if (r == CURLE_OK && cil.ok && zavreno) vysledek = 0;
      // Nothing of a failed transfer stays behind.
      if (vysledek != 0) platforma::Smazat_Soubor(Lokalni);
    }
  }
  Skryt_Prubeh();
  return vysledek;
}

int T_FTP::Upload(const std::string& Lokalni, const std::string& Vzdaleny, int64_t Velikost) {
  Zobrazit_Prubeh(CZ("Odesílám soubor ") + Lokalni + "...",
                  static_cast<int32_t>(static_cast<uint32_t>(Velikost)));
  int vysledek = 1;
  std::string obsah;
  // What is sent is the file itself, never what a link of its name points to.
  if (Pripojeno_ && !Vzdaleny.empty() &&
      platforma::Precist_Soubor_Bez_Odkazu(Lokalni, obsah, Nacist_Nastaveni_Aktualizace().FTP_Max_Soubor) == 0) {
    struct Zdroj {
      const std::string* data;
      size_t pozice;
    } zdroj{&obsah, 0};
    auto cteni = +[](char* Buf, size_t V, size_t N, void* Z) -> size_t {
      auto* z = static_cast<Zdroj*>(Z);
      const size_t n = std::min(V * N, z->data->size() - z->pozice);
      z->data->copy(Buf, n, z->pozice);
      z->pozice += n;
      return n;
    };
    FTP->Pripravit(FTP->Url(Vzdaleny), Milisekundy(FTP->N.FTP_Limit_Prenosu));
    FTP->C->easy_setopt(FTP->h, CURLOPT_UPLOAD, 1L);  // STOR replaces a file of that name
    FTP->C->easy_setopt(FTP->h, CURLOPT_READFUNCTION, cteni);
    FTP->C->easy_setopt(FTP->h, CURLOPT_READDATA, &zdroj);
    FTP->C->easy_setopt(FTP->h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(obsah.size()));
    if (FTP->Provest() == CURLE_OK) vysledek = 0;
  }
  Skryt_Prubeh();
  return vysledek;
}

void T_FTP::FTPWork(int64_t Prenoseno) {
  if (Okno != nullptr) Okno->Posun(Prenoseno);
}

void T_FTP::Zobrazit_Prubeh(const std::string& Titulek, int32_t Maximum) {
  if (Okno != nullptr) Okno->Zobrazit_Prubeh(Titulek, Zkratit_Cestu(Titulek), Maximum);
}

void T_FTP::Skryt_Prubeh() {
  if (Okno != nullptr) Okno->Skryt_Prubeh();
}

std::string T_FTP::Zkratit_Cestu(const std::string& Text) {
  const size_t prvni = Text.find('/');
  const size_t posledni = Text.rfind('/');
  if (prvni == std::string::npos || prvni == posledni) return Text;
  return Text.substr(0, prvni + 1) + "..." + Text.substr(posledni);
}

void T_FTP::Nacist_Loginy(const std::string& Soubor, const std::string& Sekce, T_FTP_Loginy& Cil) {
  Cil.clear();
  if (!Soubor_Existuje(Soubor)) return;
  const TIniSoubor ini(Soubor);
  auto cist = [&](const std::string& sekce) {
    for (const std::string& s : {sekce, sekce + " 0"}) {
      T_FTP_Login l;
      l.host = ini.Cist_Text(s, "host", "");
      if (l.host.empty()) continue;
      l.user = ini.Cist_Text(s, "user", "");
      l.password = Dekodovat_Heslo(ini.Cist_Text(s, "password", ""));
      l.address = ini.Cist_Text(s, "address", "");
      Cil.push_back(l);
    }
  };
  cist(Sekce.empty() ? "ftp server" : Sekce);
  if (Sekce.empty() && Cil.empty()) cist("aktualizace");
  if (Sekce.empty() && Cil.empty()) cist("soft update");
}

std::string T_FTP::Dekodovat_Heslo(const std::string& Text) {
  const TNastaveni_Aktualizace n = Nacist_Nastaveni_Aktualizace();
  return Dekodovat_Heslo(Text, n.Heslo_Posun, n.Heslo_Delitel);
}

std::string T_FTP::Dekodovat_Heslo(const std::string& Text, int32_t Posun, int32_t Delitel) {
  std::string heslo;
  // A divisor of 0 would crash the division: such a setting decodes nothing.
  if (Text.size() < 4 || Text.size() % 4 != 0 || Delitel == 0) return heslo;
  for (size_t i = 0; i < Text.size(); i += 4) {
    std::string skupina = Text.substr(i, 4);
    const size_t nenula = skupina.find_first_not_of('0');
    skupina = nenula == std::string::npos ? std::string() : skupina.substr(nenula);
    if (skupina.empty()) break;  // "0000" is no number after its zeros are dropped
    int64_t cislo = 0;
    bool ok = true;
    for (char c : skupina) {
      if (c < '0' || c > '9') {
        ok = false;
        break;
      }
      cislo = cislo * 10 + (c - '0');
    }
    if (!ok) break;
    const int64_t kod = (cislo - Posun) / Delitel;
    if (kod < 1 || kod > 255) break;
    heslo += static_cast<char>(kod);
  }
  return heslo;
}

bool T_FTP::Je_V_Seznamu(const std::string& Nazev, const T_FTP_Soubory& Seznam) {
  for (const T_FTP_Soubor_Info& s : Seznam)
    if (s.Nazev == Nazev) return true;
  return false;
}
