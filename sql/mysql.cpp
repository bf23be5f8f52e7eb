#include "sql/mysql.h"

#include "platform/Knihovna.h"
#include "platform/Platforma.h"
#include "util/Rutiny.h"

TMySQL_Vstupy MySQL;
TMySQL_TLS MySQL_TLS;
void* Knihovna_MySQL = nullptr;
uint8_t Stav_Knihovny = 0;
std::string MySQL_Jmeno_Knihovny;
std::string MySQL_Soubor_Knihovny;
std::string MySQL_Adresar_Modulu;

namespace {

template <typename F>
void Najit(F& Vstup, const char* Jmeno) {
  void* Adresa = platforma::Knihovna_Symbol(Knihovna_MySQL, Jmeno);
  Vstup = reinterpret_cast<F>(Adresa);
  if (Adresa == nullptr) Stav_Knihovny = 2;
}

}  // namespace

std::string MySQL_Cesta_Knihovny(const std::string& Jmeno, const std::string& Adresar) {
  const size_t Oddelovac = Jmeno.find_first_of(platforma::Oddelovace_Cesty);
  if (Oddelovac == std::string::npos) return Jmeno;  // a library name: the system's search
  // Absolute: from the root ("/x", "\\server\x", "\x") or a drive ("C:\x").
  if (Oddelovac == 0 || (platforma::Ma_Registr && Jmeno.size() > 1 && Jmeno[1] == ':'))
    return Jmeno;
  return V_Adresari(Adresar, Jmeno);
}

uint8_t MySQL_Nacist(const std::string& Jmeno_Souboru) {
  return MySQL_Nacist(Jmeno_Souboru, Adresar_Programu());
}

uint8_t MySQL_Nacist(const std::string& Jmeno_Souboru, const std::string& Adresar) {
  MySQL_Uvolnit();
  const std::string& Jmeno = Jmeno_Souboru.empty() ? MySQL_Jmeno_Knihovny : Jmeno_Souboru;
  // A library that does not load (absent, or a 32-bit one of the family's programs in a
  // 64-bit process) is no error while another one follows.
  const std::vector<std::string> Kandidati =
      Jmeno.empty() ? platforma::Vychozi_Knihovny_MySQL(Adresar)
                    : std::vector<std::string>{MySQL_Cesta_Knihovny(Jmeno, Adresar)};
  for (const std::string& Kandidat : Kandidati) {
    Knihovna_MySQL = platforma::Knihovna_Nacist(Kandidat);
    if (Knihovna_MySQL != nullptr) break;
  }
  MySQL_TLS = {};
  if (Knihovna_MySQL == nullptr) {
    Stav_Knihovny = 1;
    return Stav_Knihovny;
  }
  MySQL_Soubor_Knihovny = platforma::Soubor_Knihovny(Knihovna_MySQL);
  if (platforma::Moduly_Vedle_Knihovny && !MySQL_Soubor_Knihovny.empty()) {
    // A folder the library cannot open by its name is not set: the library keeps its own.
    const std::string Moduly =
        V_Adresari(Adresar_Souboru(MySQL_Soubor_Knihovny), platforma::Slozka_Modulu_MySQL);
    if (!platforma::Jmeno_Pro_Knihovnu(Moduly, MySQL_Adresar_Modulu)) MySQL_Adresar_Modulu.clear();
  }
  Stav_Knihovny = 3;
#define TRIVASTO_MYSQL_NAJIT(jmeno) Najit(MySQL.jmeno, #jmeno);
  TRIVASTO_MYSQL_VSTUPY(TRIVASTO_MYSQL_NAJIT)
#undef TRIVASTO_MYSQL_NAJIT
  MySQL_TLS.mariadb_get_infov = reinterpret_cast<decltype(MySQL_TLS.mariadb_get_infov)>(
      platforma::Knihovna_Symbol(Knihovna_MySQL, "mariadb_get_infov"));
  MySQL_TLS.mysql_get_ssl_cipher = reinterpret_cast<decltype(MySQL_TLS.mysql_get_ssl_cipher)>(
      platforma::Knihovna_Symbol(Knihovna_MySQL, "mysql_get_ssl_cipher"));
  return Stav_Knihovny;
}

void MySQL_Uvolnit() {
  platforma::Knihovna_Uvolnit(Knihovna_MySQL);
  Knihovna_MySQL = nullptr;
  Stav_Knihovny = 0;
  MySQL_Soubor_Knihovny.clear();
  MySQL_Adresar_Modulu.clear();
}

bool MySQL_Pouzitelna() {
  return Knihovna_MySQL != nullptr && MySQL.mysql_init && MySQL.mysql_options &&
         MySQL.mysql_real_connect && MySQL.mysql_errno && MySQL.mysql_error &&
         MySQL.mysql_get_host_info && MySQL.mysql_select_db && MySQL.mysql_query &&
         MySQL.mysql_store_result && MySQL.mysql_num_rows && MySQL.mysql_num_fields &&
         MySQL.mysql_fetch_fields && MySQL.mysql_fetch_row && MySQL.mysql_fetch_lengths &&
         MySQL.mysql_free_result && MySQL.mysql_close;
}

bool MySQL_Usporne_TLS = false;

void MySQL_Pred_Spojenim(bool TLS) {
  static bool Prvni = true;
  if (!Prvni) return;
  Prvni = false;
  if (TLS || !MySQL_Usporne_TLS) return;
  void* Tls = platforma::Knihovna_Nactena(platforma::Knihovna_TLS_Klienta);
  if (Tls == nullptr) return;
  // OpenSSL starts each part once per process: the first call that declines a part
  // decides it for every later one, the client library's own included.
  constexpr uint64_t kBez_Textu_Chyb = 0x00000001;       // OPENSSL_INIT_NO_LOAD_CRYPTO_STRINGS
  constexpr uint64_t kBez_Konfigurace = 0x00000080;      // OPENSSL_INIT_NO_LOAD_CONFIG
  constexpr uint64_t kBez_Textu_Chyb_SSL = 0x00100000;   // OPENSSL_INIT_NO_LOAD_SSL_STRINGS
  using TInit = int (*)(uint64_t, const void*);
  if (auto Init = reinterpret_cast<TInit>(platforma::Knihovna_Symbol(Tls, "OPENSSL_init_ssl")))
    Init(kBez_Textu_Chyb | kBez_Konfigurace | kBez_Textu_Chyb_SSL, nullptr);
  platforma::Knihovna_Uvolnit(Tls);
}
