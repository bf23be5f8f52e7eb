#include "sql/SQLUnit.h"

#include <chrono>
#include <cstdio>
#include <new>
#include <thread>

#include "platform/Knihovna.h"
#include "sql/SQL_Okno.h"
#include "util/Rutiny.h"
#include "util/Text.h"

TSQL SQL;

unsigned int SQL_Limit_Pripojeni = 10;
unsigned int SQL_Limit_Cteni = 30;
unsigned int SQL_Limit_Zapisu = 30;
int SQL_Cekani_Na_Server_ms = 2000;
bool SQL_TLS = false;
std::string SQL_TLS_CA;
std::string SQL_Verejny_Klic;

namespace {

std::string Text_Otevira_Se(const std::string& Database, const std::string& Krok) {
  return CZ("Otevírá se databáze \"") + Database + "\"... (" + Krok + ")";
}

// Releases the handle of an earlier attempt or connection that is not used any more.
void Uvolnit_Spojeni(TSQL& SQL) {
  if (SQL.Spojeni != nullptr && MySQL.mysql_close != nullptr) MySQL.mysql_close(SQL.Spojeni);
  SQL.Spojeni = nullptr;
  SQL.Chyba_Pokusu.clear();
}

// The attempt ends without a connection; Duvod is what SQL_Text_Chyby tells.
void Odmitnout_Spojeni(TSQL& SQL, const std::string& Duvod) {
  Uvolnit_Spojeni(SQL);
  SQL.Chyba_Pokusu = Duvod;
}

// Neither NO_BACKSLASH_ESCAPES (a backslash would no longer escape, and a value could end
// its literal) nor ANSI_QUOTES (a double-quoted literal would be a name) may be in force.
const char* const kZakazane_Rezimy[] = {"NO_BACKSLASH_ESCAPES", "ANSI_QUOTES"};
// A combination mode switches ANSI_QUOTES on again as long as its own word stays in the
// list: ANSI, and the others of MariaDB and MySQL 5.7 (MySQL 8 has none of these).
const char* const kSlozene_Rezimy[] = {"ANSI", "ORACLE", "MSSQL", "DB2", "POSTGRESQL", "MAXDB"};

// Takes those words out of the session's sql_mode and keeps the rest of the server's mode.
// The statement reads alike in every mode: single-quoted literals without backslashes.
std::string Prikaz_Rezimu_Relace() {
  std::string Seznam = "CONCAT(',', @@SESSION.sql_mode, ',')";
  auto Odebrat = [&](const char* Slovo) { Seznam = "REPLACE(" + Seznam + ", '," + Slovo + ",', ',')"; };
  for (const char* Slovo : kZakazane_Rezimy) Odebrat(Slovo);
  for (const char* Slovo : kSlozene_Rezimy) Odebrat(Slovo);
  return "SET SESSION sql_mode = TRIM(BOTH ',' FROM " + Seznam + ")";
}
const std::string kRezim_Relace = Prikaz_Rezimu_Relace();

// The mode the session really has after kRezim_Relace: a server may keep a word (a
// combination mode not known here, a server that takes the statement and ignores it).
// False, with the reason, when the mode cannot be read or one of kZakazane_Rezimy is in it.
bool Overit_Rezim_Relace(TSQL& SQL, std::string& Duvod) {
  if (MySQL.mysql_query(SQL.Spojeni, "SELECT @@SESSION.sql_mode") != 0) {
    Duvod = SQL_Text_Chyby(SQL);
    return false;
  }
  MYSQL_RES* Vysledek = MySQL.mysql_store_result(SQL.Spojeni);
  MYSQL_ROW Radek = Vysledek == nullptr ? nullptr : MySQL.mysql_fetch_row(Vysledek);
  const unsigned long* Delky = Radek == nullptr ? nullptr : MySQL.mysql_fetch_lengths(Vysledek);
  const bool Precteno = Delky != nullptr && Radek[0] != nullptr;
  const std::string Rezim = Precteno ? std::string(Radek[0], Delky[0]) : std::string();
  if (Vysledek != nullptr) MySQL.mysql_free_result(Vysledek);
  if (!Precteno) {
    Duvod = SQL_Cislo_Chyby(SQL) != 0 ? SQL_Text_Chyby(SQL) : CZ("sql_mode spojení nelze přečíst");
    return false;
  }
  TPoleString Slova;
  Seznam_To_Pole(Rezim, ",", Slova, false);
  for (const std::string& Slovo : Slova) {
    for (const char* Zakazany : kZakazane_Rezimy) {
      if (Slovo == Zakazany) {
        Duvod = CZ("Spojení nelze použít: jeho sql_mode stále obsahuje ") + Zakazany + " (" + Rezim + ")";
        return false;
      }
    }
  }
  return true;
}

const char* const kZakladni_Metody = "mysql_native_password,client_ed25519";
const char* const kSHA256 = ",sha256_password";
const char* const kCaching_SHA2 = ",caching_sha2_password";

// A file named by a setting, in the form the library opens it; Duvod tells why not.
bool Soubor_Pro_Knihovnu(const std::string& Cesta, const char* Co, std::string& Jmeno,
                         std::string& Duvod) {
  if (platforma::Jmeno_Pro_Knihovnu(Cesta, Jmeno)) return true;
  Duvod = Utf8_Na_Cp1250(Co) + " \"" + Cesta + "\"" +
          CZ(": název souboru nelze předat klientské knihovně");
  return false;
}

// Whether the file holds a PEM public key as the library reads it. The library asks the
// server for its key when the file cannot be read, so this is checked before each attempt.
bool Je_Verejny_Klic(const std::string& Jmeno) {
  std::FILE* f = std::fopen(Jmeno.c_str(), "rb");
  if (f == nullptr) return false;
  std::string Obsah(16384, '\0');
  Obsah.resize(std::fread(Obsah.data(), 1, Obsah.size(), f));
  std::fclose(f);
  return Obsah.find("-----BEGIN PUBLIC KEY-----") != std::string::npos;
}

// The login rules of every attempt on a new handle: no local file for the server, the
// methods the server may ask for, TLS, the server's public key. False with the reason when
// the library cannot keep them: the attempt is then not made.
bool Nastavit_Prihlaseni(MYSQL* h, std::string& Duvod) {
  // A server may answer any statement with a LOCAL INFILE request for a file of its
  // choosing (Trivasto.dat, say); whether the library sends it depends on how it was
  // built. Switched off, the library neither offers nor sends one.
  const unsigned int Ne = 0;
  if (MySQL.mysql_options(h, MYSQL_OPT_LOCAL_INFILE, &Ne) != 0) {
    Duvod = CZ("Klientská knihovna nedovolí zakázat posílání místních souborů (MYSQL_OPT_LOCAL_INFILE)");
    return false;
  }
  std::string Metody = kZakladni_Metody;
  if (!SQL_Verejny_Klic.empty()) {
    std::string Klic;
    if (!Soubor_Pro_Knihovnu(SQL_Verejny_Klic, "Veřejný klíč serveru", Klic, Duvod)) return false;
    if (!Je_Verejny_Klic(Klic)) {
      Duvod = CZ("Veřejný klíč serveru \"") + SQL_Verejny_Klic +
              CZ("\" nelze přečíst (soubor PEM s BEGIN PUBLIC KEY)");
      return false;
    }
    if (MySQL.mysql_options(h, MYSQL_SERVER_PUBLIC_KEY, Klic.c_str()) != 0) {
      Duvod = CZ("Klientská knihovna nepřijala veřejný klíč serveru (MYSQL_SERVER_PUBLIC_KEY)");
      return false;
    }
    Metody += kSHA256;
    if (platforma::Klic_Serveru_Pro_Caching_SHA2) Metody += kCaching_SHA2;
  }
  if (SQL_TLS) {
    // A library built without TLS would take these options and connect in plain text.
    const char* Knihovna_TLS = nullptr;
    if (MySQL_TLS.mariadb_get_infov != nullptr &&
        (MySQL_TLS.mariadb_get_infov(nullptr, MARIADB_TLS_LIBRARY, &Knihovna_TLS) != 0 ||
         Knihovna_TLS == nullptr || std::string(Knihovna_TLS) == "Off")) {
      Duvod = CZ("Klientská knihovna neumí TLS");
      return false;
    }
    const my_bool Ano = 1;
    std::string CA;
    if (!SQL_TLS_CA.empty() && !Soubor_Pro_Knihovnu(SQL_TLS_CA, "CA soubor", CA, Duvod)) return false;
    if (MySQL.mysql_options(h, MYSQL_OPT_SSL_ENFORCE, &Ano) != 0 ||
        MySQL.mysql_options(h, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &Ano) != 0 ||
        (!CA.empty() && MySQL.mysql_options(h, MYSQL_OPT_SSL_CA, CA.c_str()) != 0)) {
      Duvod = CZ("Klientská knihovna nepřijala volby TLS");
      return false;
    }
    if (Metody.find(kSHA256) == std::string::npos) Metody += kSHA256;
    if (Metody.find(kCaching_SHA2) == std::string::npos) Metody += kCaching_SHA2;
  }
  // The first answer is made for mysql_native_password, whatever the server's greeting
  // names (caching_sha2_password on MySQL 8); the server then asks for the account's own.
  MySQL.mysql_options(h, MYSQL_DEFAULT_AUTH, "mysql_native_password");
  if (MySQL.mysql_options(h, MARIADB_OPT_RESTRICTED_AUTH, Metody.c_str()) != 0) {
    Duvod = CZ("Klientská knihovna neumí omezit způsoby přihlášení (MARIADB_OPT_RESTRICTED_AUTH)");
    return false;
  }
  return true;
}

// The session counts as closed from here on.
void Zapomenout_Pripojeni(TSQL& SQL) {
  SQL.Pripojeno.Host.clear();
  SQL.Pripojeno.User.clear();
  SQL.Pripojeno.Heslo.clear();
  SQL.Pripojeno.Database.clear();
  SQL.Host_Otevreni.clear();
}

// One connection attempt on a new handle. The database is not named here: the attach
// step selects it, so a database that does not exist is told apart from a server that
// cannot be reached (and does not make the program start the local server).
void Pokus_O_Spojeni(TSQL& SQL, const std::string& Host, const std::string& User,
                     const std::string& Heslo, int32_t Port) {
  Uvolnit_Spojeni(SQL);
  MySQL_Pred_Spojenim(SQL_TLS);
  SQL.Spojeni = MySQL.mysql_init(nullptr);
  if (SQL.Spojeni == nullptr) return;
  // Without these a server that accepts and never answers would block the only thread
  // for ever. When a limit expires the call gives up with a client error (2000 and up).
  MySQL.mysql_options(SQL.Spojeni, MYSQL_OPT_CONNECT_TIMEOUT, &SQL_Limit_Pripojeni);
  MySQL.mysql_options(SQL.Spojeni, MYSQL_OPT_READ_TIMEOUT, &SQL_Limit_Cteni);
  MySQL.mysql_options(SQL.Spojeni, MYSQL_OPT_WRITE_TIMEOUT, &SQL_Limit_Zapisu);
  // The authentication plugins of the library that was loaded, never those of another
  // client library that a folder on the search path or MARIADB_PLUGIN_DIR may offer.
  if (!MySQL_Adresar_Modulu.empty())
    MySQL.mysql_options(SQL.Spojeni, MYSQL_PLUGIN_DIR, MySQL_Adresar_Modulu.c_str());
  std::string Duvod;
  if (!Nastavit_Prihlaseni(SQL.Spojeni, Duvod)) {
    Odmitnout_Spojeni(SQL, Duvod);
    return;
  }
  // No socket name: a null pointer (an empty text would be taken as a socket path).
  MySQL.mysql_real_connect(SQL.Spojeni, Host.c_str(), User.c_str(), Heslo.c_str(), nullptr,
                           static_cast<unsigned int>(Port), nullptr, 0);
  // Required TLS that the connection does not have (a library that ignores the options)
  // is no connection either.
  if (SQL_TLS && MySQL.mysql_errno(SQL.Spojeni) == 0 && MySQL_TLS.mysql_get_ssl_cipher != nullptr &&
      MySQL_TLS.mysql_get_ssl_cipher(SQL.Spojeni) == nullptr)
    Odmitnout_Spojeni(SQL, CZ("Spojení se serverem není šifrované (TLS)"));
}

// A server program that was just started needs a moment before it accepts connections;
// the window stays responsive meanwhile and a confirmed cancellation ends the wait.
void Pockat_Na_Server(TSQL& SQL) {
  const auto Konec = std::chrono::steady_clock::now() + std::chrono::milliseconds(SQL_Cekani_Na_Server_ms);
  while (std::chrono::steady_clock::now() < Konec) {
    SQL_Zpracovat_Zpravy();
    if (SQL_Storno_Pozadovano(SQL)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

std::string SQL_Text_Chyby(const TSQL& SQL) {
  if (SQL.Spojeni == nullptr) return SQL.Chyba_Pokusu;
  if (MySQL.mysql_error == nullptr) return {};
  const char* Text = MySQL.mysql_error(SQL.Spojeni);
  return Text == nullptr ? std::string() : std::string(Text);
}

unsigned int SQL_Cislo_Chyby(const TSQL& SQL) {
  if (SQL.Spojeni == nullptr || MySQL.mysql_errno == nullptr) return CR_UNKNOWN_ERROR;
  return MySQL.mysql_errno(SQL.Spojeni);
}

int SQL_Uvolnit_Vysledek(TSQL& SQL) {
  if (SQL.Vysledek != nullptr && MySQL.mysql_free_result != nullptr)
    MySQL.mysql_free_result(SQL.Vysledek);
  SQL.Vysledek = nullptr;
  SQL.Popisy_Sloupcu = nullptr;  // they belonged to the result
  return 0;
}

bool SQL_Uvolnit_Seznamy(TSQL& SQL) {
  // The row values belong to the stored result, freed last.
  SQL.Radky.reset();
  SQL.Delky.reset();
  SQL_Uvolnit_Vysledek(SQL);
  return true;
}

int SQL_Nastavit_Kodovani(TSQL& SQL, const TSQLKodovaniCestiny& Hodnoty) {
  struct TPrikaz {
    const char* Zacatek;
    const std::string& Hodnota;
    std::string& Ulozit;
  };
  const TPrikaz Prikazy[] = {
      {"SET NAMES ", Hodnoty.Names, SQL.Kodovani.Names},
      {"SET CHARACTER_SET ", Hodnoty.Character_Set, SQL.Kodovani.Character_Set},
      {"SET CHARACTER_SET_CLIENT=", Hodnoty.Character_Set_Client, SQL.Kodovani.Character_Set_Client},
      {"SET CHARACTER_SET_CONNECTION=", Hodnoty.Character_Set_Connection,
       SQL.Kodovani.Character_Set_Connection},
      {"SET CHARACTER_SET_RESULTS=", Hodnoty.Character_Set_Results,
       SQL.Kodovani.Character_Set_Results},
      {"SET COLLATION_CONNECTION=", Hodnoty.Collation_Connection, SQL.Kodovani.Collation_Connection},
  };
  int Chyby = 0;
  int Bit = 1;
  for (const TPrikaz& P : Prikazy) {
    if (!P.Hodnota.empty()) {
      const std::string Hodnota = P.Hodnota;  // Hodnoty may be SQL.Kodovani itself
      if (SQL.Spojeni != nullptr && MySQL.mysql_query(SQL.Spojeni, (P.Zacatek + Hodnota).c_str()) == 0)
        P.Ulozit = Hodnota;
      else
        Chyby |= Bit;
    }
    Bit <<= 1;
  }
  return Chyby;
}

int32_t SQL_Pripojit(TSQL& SQL, const std::string& Host, const std::string& User,
                     const std::string& Heslo, const std::string& Database, int32_t Port,
                     std::string& Chyba) {
  SQL_Stav_Zobrazit(SQL, CZ("Kontroluje se dynamická knihovna..."));
  if (!MySQL_Pouzitelna()) {
    SQL_Stav_Skryt(SQL);
    Chyba = CZ("Dynamická knihovna LIBMYSQL.DLL nenalezena...");
    return 100;
  }
  SQL_Stav_Skryt(SQL);
  SQL_Stav_Zobrazit(SQL, Text_Otevira_Se(Database, "connect"));
  Pokus_O_Spojeni(SQL, Host, User, Heslo, Port);
  SQL_Stav_Skryt(SQL);

  if (SQL_Cislo_Chyby(SQL) != 0) {
    // Messages are processed between the further attempts; should the close handler
    // close the session there, connecting again makes no sense any more.
    const uint32_t Zavreni = SQL.Pocet_Zavreni;
    auto Zavreno_Mezitim = [&] {
      if (SQL.Pocet_Zavreni == Zavreni) return false;
      Uvolnit_Spojeni(SQL);
      SQL_Stav_Skryt(SQL);
      Chyba = CZ("Uživatel stornoval...");
      return true;
    };
    Chyba = SQL_Text_Chyby(SQL);
    // A server elsewhere cannot be started from here, and there is nothing to wait for;
    // nor is there for one that answered and turned the connection away for now.
    if (!Host_Je_Tento_Pocitac(Host) || SQL_Odmitnuto_Serverem(SQL_Cislo_Chyby(SQL))) return 4;
    SQL_Stav_Zobrazit(SQL, CZ("Hledá se SQL server..."));
    SQL_Storno_Zobrazit(SQL);
    std::string Zprava;
    const int Spusteni = Lokalni_Server_Spustit(SQL, Zprava);
    if (Spusteni != 0) {
      Chyba = SQL_Text_Chyby(SQL);
      SQL_Stav_Skryt(SQL);
      return Spusteni;
    }
    for (int n = 1; n <= 3; ++n) {
      if (SQL.Hloubka_Stavu > 0 && SQL.Zobrazovat_Okno)
        SQL_Stav_Prepsat(SQL, Text_Otevira_Se(Database, "connect: " + std::to_string(n) + ". pokus"));
      SQL_Storno_Zobrazit(SQL);
      Pockat_Na_Server(SQL);
      if (Zavreno_Mezitim()) return 1000;
      if (SQL.Zobrazovat_Okno && SQL_Storno_Pozadovano(SQL)) {
        SQL_Storno_Zrusit(SQL);
        SQL_Stav_Skryt(SQL);
        Chyba = CZ("Uživatel stornoval...");
        return 1000;
      }
      Pokus_O_Spojeni(SQL, Host, User, Heslo, Port);
      SQL_Zpracovat_Zpravy();
      if (Zavreno_Mezitim()) return 1000;
      if (SQL_Cislo_Chyby(SQL) == 0) break;
    }
    if (SQL_Cislo_Chyby(SQL) != 0) {
      SQL_Stav_Skryt(SQL);
      Chyba = SQL_Text_Chyby(SQL);
      return 4;
    }
    SQL_Stav_Skryt(SQL);
  }

  SQL.Kodovani = {"cp1250", "cp1250", "cp1250", "cp1250", "cp1250", "cp1250_general_ci"};
  SQL_Nastavit_Kodovani(SQL, SQL.Kodovani);
  // A connection whose statements could read their literals otherwise is not used.
  if (MySQL.mysql_query(SQL.Spojeni, kRezim_Relace.c_str()) != 0) {
    Chyba = SQL_Text_Chyby(SQL);
    Odmitnout_Spojeni(SQL, Chyba);
    return 101;
  }
  if (!Overit_Rezim_Relace(SQL, Chyba)) {
    Odmitnout_Spojeni(SQL, Chyba);
    return 101;
  }
  return 0;
}

int SQL_Obnovit_Spojeni(TSQL& SQL) {
  const TSQLDatabazeInfo P = SQL.Pripojeno;
  const uint32_t Zavreni = SQL.Pocet_Zavreni;
  std::string Chyba;
  const int32_t Vysledek =
      SQL_Pripojit(SQL, SQL.Host_Otevreni, P.User, P.Heslo, P.Database, P.Port, Chyba);
  if (SQL.Pocet_Zavreni != Zavreni) return 3;
  if (Vysledek != 0) return 1;
  if (!P.Database.empty() && MySQL.mysql_select_db(SQL.Spojeni, P.Database.c_str()) != 0) {
    Uvolnit_Spojeni(SQL);
    return 2;
  }
  return 0;
}

void SQL_Odpojit(TSQL& SQL) {
  if (SQL.Spojeni == nullptr) return;
  // The row values belong to the stored result, which goes before its connection.
  if (SQL.Radky) SQL.Radky->clear();
  if (SQL.Delky) SQL.Delky->clear();
  SQL.Pocet_Radku = 0;
  SQL.Pocet_Sloupcu = 0;
  SQL_Uvolnit_Vysledek(SQL);
  Uvolnit_Spojeni(SQL);
}

bool SQL_Odmitnuto_Serverem(unsigned int Cislo_Chyby) {
  switch (Cislo_Chyby) {
    case 1040:  // ER_CON_COUNT_ERROR
    case 1129:  // ER_HOST_IS_BLOCKED
    case 1203:  // ER_TOO_MANY_USER_CONNECTIONS
    case 1226:  // ER_USER_LIMIT_REACHED
      return true;
    default:
      return false;
  }
}

int SQL_Vybrat_Databazi(TSQL& SQL, const std::string& Database, std::string& Chyba) {
  SQL_Stav_Zobrazit(SQL, Text_Otevira_Se(Database, "attach"));
  for (int i = 0; i < 5 && MySQL.mysql_select_db(SQL.Spojeni, Database.c_str()) != 0; ++i) {
  }
  if (MySQL.mysql_select_db(SQL.Spojeni, Database.c_str()) == 0) {
    SQL_Stav_Skryt(SQL);
    return 0;
  }
  Chyba = SQL_Text_Chyby(SQL);
  Zapomenout_Pripojeni(SQL);
  SQL_Stav_Skryt(SQL);
  return 1;
}

int32_t SQL_Otevrit(TSQL& SQL, const std::string& Host, const std::string& User,
                    const std::string& Heslo, const std::string& Database, int32_t Port,
                    std::string& Chyba) {
  SQL.Menit_Kurzor = true;
  const TKurzor Kurzor = SQL_Kurzor_Nastavit(SQL);
  auto Konec = [&](int32_t Vysledek) {
    SQL_Kurzor_Obnovit(SQL, Kurzor);
    return Vysledek;
  };
  SQL.Pozadovano = {Host, User, Heslo, Database, Port};
  if (Database.empty()) {
    Chyba = "DB=\"\"";
    return Konec(11);
  }
  if (!SQL.Pripojeno.Database.empty()) {
    const std::string Otevrena = SQL.Pripojeno.Database;
    if (SQL_Zavrit(SQL) != 0) {
      Chyba = "DB=" + Otevrena + CZ(" (nelze zavřít)");
      return Konec(12);
    }
  }
  const int32_t Pripojeni = SQL_Pripojit(SQL, Host, User, Heslo, Database, Port, Chyba);
  if (Pripojeni != 0) return Konec(Pripojeni);

  const char* Info = MySQL.mysql_get_host_info(SQL.Spojeni);
  std::string Hostitel = Info == nullptr ? std::string() : std::string(Info);
  const size_t Mezera = Hostitel.find(' ');
  if (Mezera != std::string::npos) Hostitel.resize(Mezera);
  SQL.Pripojeno = {Hostitel, User, Heslo, Database, Port};
  SQL.Host_Otevreni = Host;

  const int Vyber = SQL_Vybrat_Databazi(SQL, Database, Chyba);
  if (Vyber != 0) return Konec(100 + Vyber);

  try {
    SQL.Radky = std::make_unique<TSQLRadky>();
    SQL.Delky = std::make_unique<TSQLDelky>();
  } catch (const std::bad_alloc&) {
    Chyba = "TList.Create";
    return Konec(13);
  }
  SQL.Pocet_Sloupcu = 0;
  SQL.Pocet_Radku = 0;

  for (TSQL_Login* Log : {&SQL.Log_Dotazy, &SQL.Log_Chybne, &SQL.Log_Pomale})
    if (!Log->Soubor.empty()) SQL_Log_Pripravit(*Log, Log->Soubor, Log->Popis, Log->Max_Velikost);
  return Konec(0);
}

int SQL_Zavrit(TSQL& SQL) {
  const TKurzor Kurzor = SQL_Kurzor_Nastavit(SQL);
  SQL_Stav_Zobrazit(SQL, CZ("Zavírá se databáze..."));
  if (SQL.Pripojeno.Database.empty()) {
    // A handle left by a failed opening is released; no database was open on it.
    Uvolnit_Spojeni(SQL);
    SQL_Stav_Skryt(SQL);
    SQL_Kurzor_Obnovit(SQL, Kurzor);
    return 0;
  }
  Zapomenout_Pripojeni(SQL);
  ++SQL.Pocet_Zavreni;
  // The stored result goes before its connection.
  const bool Uvolneno = SQL_Uvolnit_Seznamy(SQL);
  Uvolnit_Spojeni(SQL);
  SQL_Stav_Skryt(SQL);
  SQL_Kurzor_Obnovit(SQL, Kurzor);
  for (TSQL_Login* Log : {&SQL.Log_Dotazy, &SQL.Log_Chybne, &SQL.Log_Pomale})
    if (!Log->Soubor.empty()) SQL_Log_Zrusit(*Log);
  return Uvolneno ? 0 : 2;
}
