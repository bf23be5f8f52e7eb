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
