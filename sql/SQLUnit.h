#pragma once
// An SQL session: one connection to a MySQL/MariaDB server with one selected database,
// the last statement's result held in memory, optional query logs and the character-set
// values applied to the connection. All texts are cp1250; the connection speaks cp1250.
// Everything runs on the user-interface thread; nothing here throws.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sql/Lokalni_Server.h"
#include "sql/mysql.h"
#include "util/Datum.h"

struct TSQLDatabazeInfo {
  std::string Host;
  std::string User;
  std::string Heslo;     // the password: never written to a log or an error text
  std::string Database;  // empty: no database open
  int32_t Port = 0;
};

struct TSQLKodovaniCestiny {
  std::string Names;
  std::string Character_Set;
  std::string Character_Set_Client;
  std::string Character_Set_Connection;
  std::string Character_Set_Results;
  std::string Collation_Connection;
};

// Description of one result column.
struct TSQLPolozka {
  std::string Jmeno;             // column name; empty beyond the last column
  std::string Tabulka;           // table of the column; empty for computed columns
  std::string Vychozi;           // default value as the library reports it
  std::string Typ;               // type text (SQL_Popis_Typu)
  uint32_t Delka = 0;            // defined width
  uint32_t Max_Delka = 0;        // longest value of the column in this result
  std::string Klic;              // "PRI", "UNIQUE", "NOTNULL" or empty (SQL_Klic)
  uint32_t Desetinna_Mista = 0;  // decimals
};
using TSQLPolozky = std::array<TSQLPolozka, 256>;

// One query log.
struct TSQL_Login {
  std::string Soubor;        // full path; empty: the log is off
  int Textovy_Soubor = -1;   // descriptor while an entry is written
  int32_t Max_Velikost = 0;  // size limit checked when the log is prepared; <= 0: none
  std::string Popis;         // label of every begin entry; empty for none
  TDatumCas Zacatek = 0;     // time of the last begin entry
  TDatumCas Konec = 0;       // time of the last end entry
  int32_t Limit_Sekund = 0;  // slow-statement limit, set when the log is prepared
};

// The screen cursor as the session saw it: a Qt::CursorShape, or Bez_Kurzoru when no
// cursor of the application was in force.
using TKurzor = int;
constexpr TKurzor Bez_Kurzoru = -1;

using TSQLRadky = std::vector<MYSQL_ROW>;
using TSQLDelky = std::vector<std::array<uint32_t, 256>>;

struct TSQL {
  bool Zobrazovat_Okno = false;  // show the progress window; cleared when it cannot be shown
  bool Menit_Kurzor = false;     // show the busy cursor during operations
  TSQLDatabazeInfo Pripojeno;    // the connection in use
  TSQLDatabazeInfo Pozadovano;   // arguments of the last SQL_Otevrit
  int32_t Pocet_Sloupcu = 0;     // columns of the stored result, 0 to 255
  int32_t Pocet_Radku = 0;       // rows of the stored result
  TSQLPolozky Polozky;
  int32_t Pocet_BLOB = 0;
  int32_t Pocet_PRI = 0;
  int32_t Pocet_UNIQUE = 0;
  int32_t Pocet_NOTNULL = 0;
  std::array<int32_t, 256> Sloupce_BLOB{};
  std::array<int32_t, 256> Sloupce_PRI{};
  std::array<int32_t, 256> Sloupce_UNIQUE{};
  std::array<int32_t, 256> Sloupce_NOTNULL{};
  TSQL_Login Log_Dotazy;   // every statement
  TSQL_Login Log_Chybne;   // statements that failed also in their second attempt
  TSQL_Login Log_Pomale;   // slow statements
  TLokalniSQLServer Lokalni_Server;
  MYSQL* Spojeni = nullptr;               // the connection handle (also of a failed attempt)
  MYSQL_FIELD* Popisy_Sloupcu = nullptr;  // column descriptions of the stored result
  MYSQL_RES* Vysledek = nullptr;          // the stored result
  std::unique_ptr<TSQLRadky> Radky;       // per row the library's value pointers; exists while open
  std::unique_ptr<TSQLDelky> Delky;       // per row the value lengths; exists while open
  double Doba_Dotazu = 0;                 // seconds of the last successful statement
  int32_t Hloubka_Stavu = 0;              // status texts shown and not yet removed
  TSQLKodovaniCestiny Kodovani;
  int32_t Popsano = 0;  // column descriptions filled since they were last emptied
  // The host text the opening connected with ("", "localhost", a name or an address):
  // a lost connection is made again the same way, over the same socket or to the same
  // address. Pripojeno.Host holds the library's description instead ("Localhost" for
  // the local socket), which would lead a reconnection over TCP.
  std::string Host_Otevreni;
  // Why the last connection attempt left no connection although the library reported
  // nothing: the attempt was refused before it was made (the library cannot do the
  // required login), or the connection's set-up failed. SQL_Text_Chyby gives it while
  // there is no handle; releasing a handle clears it.
  std::string Chyba_Pokusu;
  // Sessions closed so far. Window messages are processed inside some operations, and
  // the close handler may run there: a changed count tells the operation to stop.
  uint32_t Pocet_Zavreni = 0;
};

extern TSQL SQL;  // the program's session

// Time-outs of every connection, in seconds (process-wide settings). Connecting gives up
// after the first; a statement whose answer or sending stalls longer than the others
// fails with a client error (2013), which the statement operation answers by connecting
// again once.
extern unsigned int SQL_Limit_Pripojeni;
extern unsigned int SQL_Limit_Cteni;
extern unsigned int SQL_Limit_Zapisu;
// How every connection logs in (process-wide settings, texts in cp1250). The methods a
// server may ask for are always mysql_native_password and client_ed25519, which never
// hand the password itself to the server; caching_sha2_password and sha256_password only
// over verified TLS or with the server's public key from SQL_Verejny_Klic (where the
// library's caching_sha2_password keeps to that key: not on Windows), since
// otherwise they give the password to whoever asks for it (in clear, or encrypted to a
// key the server itself hands out). Any other method ends the attempt with the library's
// error text.
// SQL_TLS: TLS is required, and the server's certificate and host name are checked
// against SQL_TLS_CA (a PEM file; empty: the system's CAs). A server without TLS, or whose
// certificate does not verify, is refused with the library's reason. Off: plain TCP.
extern bool SQL_TLS;
extern std::string SQL_TLS_CA;
// PEM file of the server's RSA public key; empty: none. A file that cannot be read ends
// every attempt before it is made (the library would ask the server for its key instead).
extern std::string SQL_Verejny_Klic;
// After the local server program was started, each further connection attempt waits
// this long first (processing window messages), so that a starting server can answer.
extern int SQL_Cekani_Na_Server_ms;

// ---- session ----

// 0 open; 11 empty database name; 12 the open database could not be closed; 100 no
// usable client library; 1, 3, 4, 1000 from SQL_Pripojit; 101 the connection could not
// be set up (SQL_Pripojit) or the database could not be selected; 13 the result lists
// could not be made.
int32_t SQL_Otevrit(TSQL& SQL, const std::string& Host, const std::string& User,
                    const std::string& Heslo, const std::string& Database, int32_t Port,
                    std::string& Chyba);
// 0 closed or nothing was open; 1 closing failed; 2 releasing the result failed.
int SQL_Zavrit(TSQL& SQL);
// True while a database is open on the session (between a successful SQL_Otevrit and
// SQL_Zavrit).
inline bool SQL_Je_Otevreno(const TSQL& SQL) { return !SQL.Pripojeno.Database.empty(); }
// 0 connected; 100 no usable library; 1 the first attempt failed and the local server
// program does not exist; 3 it could not be started; 4 all attempts failed; 1000 the
// user cancelled in the progress window, or the session was closed while window
// messages were processed between the attempts (no connection is then left open);
// 101 connected, but the connection's SQL mode could not be set up (the statement failed,
// or the mode read back still holds NO_BACKSLASH_ESCAPES or ANSI_QUOTES): the connection
// is released, the server's text or the mode read back kept for SQL_Text_Chyby.
// Every connection is set up the same way: no local file is ever sent to the server,
// cp1250 (as the statement texts are), and an SQL mode without NO_BACKSLASH_ESCAPES and
// ANSI_QUOTES, nor the combination modes that bring ANSI_QUOTES back (ANSI, ORACLE,
// MSSQL, DB2, POSTGRESQL, MAXDB); the rest of the server's mode stays. So the
// double-quoted literals with backslash escapes mean what they say.
int32_t SQL_Pripojit(TSQL& SQL, const std::string& Host, const std::string& User,
                     const std::string& Heslo, const std::string& Database, int32_t Port,
                     std::string& Chyba);
// Makes the lost connection of an open session again, the way its opening made it (same
// host text, so the local socket stays the socket), and selects the session's database
// on it; Pripojeno is not changed. 0 connected with the database selected; 1 not
// connected (also when the new connection could not be set up: none is left open); 2 connected, but the database could not be selected: that connection is
// released, so the next statement tries afresh instead of running without a database;
// 3 the session was closed meanwhile (window messages are processed between attempts),
// and no connection is left open.
int SQL_Obnovit_Spojeni(TSQL& SQL);
// Closes the connection of an open session and keeps the session open: the next statement
// connects again the way the opening did (SQL_Obnovit_Spojeni) and selects its database.
// The stored result goes with the connection. A program that reads now and then holds no
// connection between its reads, so a server admits many more such programs than it has
// connections. Nothing happens to a session without a connection.
void SQL_Odpojit(TSQL& SQL);
// The server answered the connection attempt and turned it away for now: too many
// connections (in all, or of the user), the user's hourly limits, or the host blocked for
// its failed connections. The server runs; waiting and trying again later is the cure.
bool SQL_Odmitnuto_Serverem(unsigned int Cislo_Chyby);
// 0 selected; 1 not selected (the session then counts as closed).
int SQL_Vybrat_Databazi(TSQL& SQL, const std::string& Database, std::string& Chyba);
// Sends the SET statements of the non-empty values; gives the bit mask of the failed ones
// (1 NAMES, 2 CHARACTER_SET, 4 _CLIENT, 8 _CONNECTION, 16 _RESULTS, 32 COLLATION).
int SQL_Nastavit_Kodovani(TSQL& SQL, const TSQLKodovaniCestiny& Hodnoty);
TKurzor SQL_Kurzor_Nastavit(TSQL& SQL);
void SQL_Kurzor_Obnovit(TSQL& SQL, TKurzor Kurzor);
// The library's text of the last error on the handle; without a handle the reason the
// last attempt left none (Chyba_Pokusu), else empty.
std::string SQL_Text_Chyby(const TSQL& SQL);
// 0 when the last library call succeeded; 2000 and above for errors of the client side.
// Without a handle: 2000 (nothing could be done).
unsigned int SQL_Cislo_Chyby(const TSQL& SQL);
int SQL_Uvolnit_Vysledek(TSQL& SQL);
bool SQL_Uvolnit_Seznamy(TSQL& SQL);

// ---- statements ----

// Runs one complete statement (cp1250, values escaped by the caller) and keeps its whole
// result. An open session without a connection (SQL_Odpojit) connects first, once.
// 0 done; 1 the session is not open (or was closed during a reconnection);
// 2 failed also in the second attempt, or the session could not connect;
// 3 storing the result failed; 4 describing the columns failed; 5 fetching rows failed.
int32_t SQL_Dotaz(TSQL& SQL, const std::string& Dotaz);
// The cell's bytes (zero bytes included); SQL NULL and positions outside the result
// give the empty text. The value also lands in Text.
const std::string& SQL_Hodnota(const TSQL& SQL, int32_t Radek, int32_t Sloupec,
                               std::string& Text);
uint32_t SQL_Delka_Hodnoty(const TSQL& SQL, int32_t Radek, int32_t Sloupec);
// The second attempt of a failed statement, after connecting again when the connection
// was lost. 0 succeeded; otherwise the library's result; -1 no connection to try on
// (also when the session was closed during the reconnection).
int32_t SQL_Opakovat(TSQL& SQL, const std::string& Dotaz);
std::string SQL_Popis_Typu(int Typ, uint64_t Delka, uint32_t Desetinna_Mista);
// "PRI", "UNIQUE", "NOTNULL" or empty from a column's flag word.
std::string SQL_Klic(uint32_t Priznaky);
bool SQL_Je_BLOB(const TSQL& SQL, int32_t Sloupec);
// Seconds of the time-of-day part of a date-time difference (whole days dropped).
double Sekundy(TDatumCas Rozdil);

// ---- query logs ----

// Sets the log up; moves a file larger than the limit to the first free numbered name.
// True when such a file could not be moved.
bool SQL_Log_Pripravit(TSQL_Login& Log, const std::string& Soubor, const std::string& Popis,
                       int32_t Max_Velikost);
void SQL_Log_Zrusit(TSQL_Login& Log);
// 0 written; 1 log off; 2 file not opened; 3 not written.
int SQL_Log_Zacatek(TSQL_Login& Log, const std::string& Dotaz, TDatumCas Cas);
int SQL_Log_Konec(TSQL_Login& Log, int32_t Cislo_Chyby, const std::string& Text_Chyby,
                  TDatumCas Cas);
