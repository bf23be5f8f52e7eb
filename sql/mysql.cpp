#include "sql/mysql.h"

#include "platform/Knihovna.h"

TMySQL_Vstupy MySQL;
TMySQL_TLS MySQL_TLS;
void* Knihovna_MySQL = nullptr;
uint8_t Stav_Knihovny = 0;
std::string MySQL_Jmeno_Knihovny = platforma::Vychozi_Knihovna_MySQL;

namespace {

template <typename F>
void Najit(F& Vstup, const char* Jmeno) {
  void* Adresa = platforma::Knihovna_Symbol(Knihovna_MySQL, Jmeno);
  Vstup = reinterpret_cast<F>(Adresa);
  if (Adresa == nullptr) Stav_Knihovny = 2;
}

}  // namespace

uint8_t MySQL_Nacist(const std::string& Jmeno_Souboru) {
  MySQL_Uvolnit();
  Knihovna_MySQL =
      platforma::Knihovna_Nacist(Jmeno_Souboru.empty() ? MySQL_Jmeno_Knihovny : Jmeno_Souboru);
  MySQL_TLS = {};
  if (Knihovna_MySQL == nullptr) {
    Stav_Knihovny = 1;
    return Stav_Knihovny;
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
