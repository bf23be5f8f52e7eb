#pragma once
// The MySQL/MariaDB client library, bound at run time. The program starts without it:
// MySQL_Nacist loads it by file name and looks its entry points up by name; a missing
// library or entry point only leaves the table incomplete. Opening a database is what
// reports a library that cannot serve (see MySQL_Pouzitelna).

#include <mysql.h>
#include <errmsg.h>

#include <cstdint>
#include <string>

// Entry points of older client libraries that this library's header no longer declares.
// Declared for the types of their table entries only; nothing calls them.
extern "C" {
MYSQL* STDCALL mysql_connect(MYSQL* mysql, const char* host, const char* user, const char* passwd);
int STDCALL mysql_create_db(MYSQL* mysql, const char* db);
int STDCALL mysql_drop_db(MYSQL* mysql, const char* db);
char* STDCALL mysql_odbc_escape_string(MYSQL* mysql, char* to, unsigned long to_length,
                                       const char* from, unsigned long from_length, void* param,
                                       char* (*extend_buffer)(void*, char* to,
                                                              unsigned long* length));
void STDCALL myodbc_remove_escape(MYSQL* mysql, char* name);
}

// The 58 names in the order they are looked up.
#define TRIVASTO_MYSQL_VSTUPY(X)                                                             \
  X(mysql_num_rows) X(mysql_num_fields) X(mysql_eof) X(mysql_fetch_field_direct)            \
  X(mysql_fetch_fields) X(mysql_row_tell) X(mysql_field_tell) X(mysql_field_count)          \
  X(mysql_affected_rows) X(mysql_insert_id) X(mysql_errno) X(mysql_error) X(mysql_info)     \
  X(mysql_thread_id) X(mysql_character_set_name) X(mysql_init) X(mysql_connect)             \
  X(mysql_change_user) X(mysql_real_connect) X(mysql_close) X(mysql_select_db)              \
  X(mysql_query) X(mysql_send_query) X(mysql_read_query_result) X(mysql_real_query)         \
  X(mysql_create_db) X(mysql_drop_db) X(mysql_shutdown) X(mysql_dump_debug_info)            \
  X(mysql_refresh) X(mysql_kill) X(mysql_ping) X(mysql_stat) X(mysql_get_server_info)       \
  X(mysql_get_client_info) X(mysql_get_host_info) X(mysql_get_proto_info)                   \
  X(mysql_list_dbs) X(mysql_list_tables) X(mysql_list_fields) X(mysql_list_processes)       \
  X(mysql_store_result) X(mysql_use_result) X(mysql_options) X(mysql_free_result)           \
  X(mysql_data_seek) X(mysql_row_seek) X(mysql_field_seek) X(mysql_fetch_row)               \
  X(mysql_fetch_lengths) X(mysql_fetch_field) X(mysql_escape_string)                        \
  X(mysql_real_escape_string) X(mysql_debug) X(mysql_odbc_escape_string)                    \
  X(myodbc_remove_escape) X(mysql_thread_safe) X(mysql_set_character_set)

// The entry table: the address found for each name, nullptr when it was not found.
struct TMySQL_Vstupy {
#define TRIVASTO_MYSQL_POLOZKA(jmeno) decltype(&::jmeno) jmeno = nullptr;
  TRIVASTO_MYSQL_VSTUPY(TRIVASTO_MYSQL_POLOZKA)
#undef TRIVASTO_MYSQL_POLOZKA
};

extern TMySQL_Vstupy MySQL;      // called directly by the session and statement code

// Entry points beyond the list above that the session asks about a connection's TLS;
// looked up with it, nullptr when the library has none (they leave Stav_Knihovny alone).
struct TMySQL_TLS {
  decltype(&::mariadb_get_infov) mariadb_get_infov = nullptr;        // the library's TLS ("Off": none)
  decltype(&::mysql_get_ssl_cipher) mysql_get_ssl_cipher = nullptr;  // cipher of a TLS connection
};
extern TMySQL_TLS MySQL_TLS;
extern void* Knihovna_MySQL;     // the loaded library; nullptr while none is loaded
// 0 not loaded (also after release); 1 could not be loaded; 2 loaded, at least one
// entry point missing; 3 loaded with all entry points.
extern uint8_t Stav_Knihovny;

// The setting "Knihovna MySQL": the library MySQL_Nacist loads when it gets an empty
// name; empty for the system's default lookup (platforma::Vychozi_Knihovny_MySQL).
extern std::string MySQL_Jmeno_Knihovny;
// The file the loaded library came from (full path, cp1250); empty while none is loaded.
extern std::string MySQL_Soubor_Knihovny;
// The folder the library loads its authentication plugins from, in the form the library
// opens it; empty: the library's own choice.
extern std::string MySQL_Adresar_Modulu;

// Releases a library loaded before, then loads the named one and looks up all entry
// points. Gives the new Stav_Knihovny. An empty name means MySQL_Jmeno_Knihovny, and when
// that is empty too, the first of the default libraries for a program in Adresar that
// loads. A name with a folder that is not absolute is taken relative to Adresar; a bare
// file name is left to the system's search. The one-argument form uses the program's
// own folder.
uint8_t MySQL_Nacist(const std::string& Jmeno_Souboru, const std::string& Adresar);
uint8_t MySQL_Nacist(const std::string& Jmeno_Souboru);
// The file a name given to MySQL_Nacist stands for, for a program in Adresar.
std::string MySQL_Cesta_Knihovny(const std::string& Jmeno, const std::string& Adresar);
void MySQL_Uvolnit();

// A program that speaks TLS to nobody but its control database (the watchdog, which
// never updates itself) sets this. Then, when its first connection runs without TLS, the
// client library's TLS library is started without its configuration file and its error
// texts, which such a process never uses (about 1.5 MB of memory per process with
// OpenSSL); TLS set on later still works, with OpenSSL's built-in defaults.
extern bool MySQL_Usporne_TLS;
// Called before every new connection handle; acts once per process, before the first.
void MySQL_Pred_Spojenim(bool TLS);

// True when a library is loaded and has every entry point the program calls. A library
// that lacks one of them is refused like a missing one when a database is opened.
bool MySQL_Pouzitelna();
