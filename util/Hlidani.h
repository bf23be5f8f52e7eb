#pragma once
// What the watchdog decides at each check of its job's newest run, apart from the window
// and the timer that carry it out. A run is hung only when its record has been idle for
// the limit and the watchdog has itself watched that record stay unchanged for the whole
// limit, through checks that succeeded, came at most a few intervals apart and saw this
// computer's clocks agree. The backup the watchdog started is the run until a record of
// its own appears, and one hang gets a bounded number of starts.
//
// Everything here is plain data and arithmetic: the check reads, decides here, and
// carries the decision out; a dry run asks the same functions.

#include <cstdint>
#include <string>
#include <vector>

// The interval of the checks, and how far apart two checks may come before the watch of
// the run begins anew (this computer or the watchdog paused or asleep, a check that
// hung on the network).
inline constexpr int64_t Interval_Kontrol_ms = 10000;
inline constexpr int64_t Max_Mezera_Kontrol_ms = 3 * Interval_Kontrol_ms;
// How far this computer's wall clock may move against its monotonic clock between two
// checks before it counts as a step (a time sync, a sleep the monotonic clock did not
// count): the watch then begins anew.
inline constexpr int64_t Max_Skok_Hodin_ms = 5000;
// How many times one hang is started again when nothing is set.
inline constexpr int Vychozi_Pocet_Pokusu = 3;

// When the first periodic check comes after the watch has begun: at a random moment from
// half an interval to one and a half, the next ones an interval apart. Watchdogs started
// in the same second then meet the server at moments of their own, and after an outage
// each comes back at its own moment instead of all together.
int Prvni_Kontrola_ms(int Interval_ms);

// One read of the newest run record that succeeded.
struct TPozorovani {
  bool Ma_Zaznam = false;  // a record was found
  std::string Id;          // its id
  // What changes when the run shows life: start, end, process ids, last activity, id.
  std::string Otisk;
  bool Skoncil = false;       // the run has ended
  int64_t Necinnost_s = 0;    // idle seconds, as the database server counts them
};

// What the watchdog has watched of its job, kept from check to check.
struct TSledovani {
  bool Videno = false;      // Otisk holds the record last seen
  std::string Otisk;        // the record last seen (TPozorovani::Otisk; empty: no record)
  int64_t Od_ms = -1;       // since when (monotonic) it has been watched unchanged; -1 not watched
  int64_t Posledni_ms = -1;     // the last check that succeeded (monotonic); -1 none
  int64_t Posledni_Stena_ms = 0;  // this computer's wall clock at it
  // The backup the watchdog started: the run until a record of its own appears.
  bool Spustena = false;
  std::string Zaznam_Pri_Startu;  // the id of the newest record when it was started
  int Pokusy = 0;       // starts of this hang
  bool Vzdano = false;  // the bound was reached and said
  // Since the last start, when the record's present streak of changes began (changes
  // less than a limit apart; -1 none), and its last change: the hang is cured once a
  // streak has lasted a whole limit.
  int64_t Zije_Od_ms = -1;
  int64_t Posledni_Zmena_ms = -1;
  // The server the record was last read from (TServer_Cteni::Identita; empty: none yet),
  // and its name for the log.
  std::string Server;
  std::string Nazev_Serveru;
  bool Server_Jen_Pro_Cteni = false;  // it was read-only: the next read tries no lock there
  bool Server_Galera = false;         // it was a cluster node: the next read asks its state
};

// What the server that answered a check could take at that moment. A record is evidence
// of a hang only when the backup could have moved it there: the server took writes, or
// replicated them in step, and it is the server the watchdog watched before.
struct TKanal_Replikace {
  std::string Nazev;         // the connection's name (empty: the default one)
  std::string IO, SQL;       // Slave_IO_Running, Slave_SQL_Running ("Yes" when running)
  int64_t Zpozdeni_s = -1;   // Seconds_Behind_Master; -1 unknown (NULL)
};
struct TServer_Cteni {
  bool Zamceno = false;          // the check's locking read was refused: a global read lock or a table lock
  std::string Identita;          // host name, port, server id, data folder (and the cluster node)
  std::string Nazev;             // host name:port, for the log
  bool Jen_Pro_Cteni = false;    // read_only
  bool Znamky_Repliky = false;   // read-only or has replicated: its replication must be asked
  bool Replikace_Nelze = false;  // the server would not tell its replication (no grant)
  std::vector<TKanal_Replikace> Kanaly;  // its replication connections, when asked
  bool Galera = false;           // a Galera cluster node (wsrep_on)
  std::string Galera_Stav;       // wsrep_local_state_comment ("Synced")
  std::string Galera_Cluster;    // wsrep_cluster_status ("Primary")
  bool Galera_Pripraven = false; // wsrep_ready
};

enum class TStav_Serveru {
  Zapisuje,          // takes writes: what it shows, the backup could have written
  Replikuje,         // a replica in step, behind by less than an interval
  Zamek,             // a global read lock or a lock of the run table: writes wait
  Jen_Pro_Cteni,     // read-only and no replica
  Replikace_Stoji,   // a replica whose replication does not run
  Replika_Pozadu,    // a replica behind by an interval or more
  Nesynchronizovan,  // a Galera node out of step with its cluster
  Nelze_Zjistit,     // a possible replica that does not say how it replicates
  Jiny_Server,       // another server than the one read at the previous check
};

struct TPosudek_Serveru {
  TStav_Serveru Stav = TStav_Serveru::Zapisuje;
  std::string Duvod;  // what was found, in Czech (cp1250); empty when the record counts
};

// Whether a record read from this server counts for the watch. Minuly_Server is the
// identity read at the previous check (empty: none); Interval_s the checks' interval,
// the most a replica may lag.
TPosudek_Serveru Posoudit_Server(const TServer_Cteni& S, const std::string& Minuly_Server,
                                 int64_t Interval_s);
inline bool Zaznam_Plati(TStav_Serveru Stav) {
  return Stav == TStav_Serveru::Zapisuje || Stav == TStav_Serveru::Replikuje;
}

// Why the watch of the run begins anew at a check (Zacatek none: it goes on).
enum class TZacatek_Sledovani { Zadny, Prvni, Zmena, Mezera, Skok_Hodin };

// A check that failed to read the record is a check that did not come: the watch goes on
// when the checks that succeeded around it are no further apart than Max_Mezera_Kontrol_ms
// (Kontrola_Uspela tells), and the count of starts goes on.
void Kontrola_Selhala(TSledovani& S);
// What was read says nothing of the backup (the server could not have taken its writes,
// or is another one): the watch begins anew at the next check that counts.
void Sledovani_Znovu(TSledovani& S);

// A check that read the record at Ted_ms (monotonic) and Stena_ms (wall clock). A newer
// record ends the started backup's standing as the run. The starts of a hang are counted
// on through the records of the backups the watchdog started, which hang the same way
// when the cause outlives a start (a full disk, a target offline); the count begins anew
// only when the job shows it works again: its run ended, or its record kept changing,
// each change less than a limit (Limit_s) after the one before, for a whole limit.
TZacatek_Sledovani Kontrola_Uspela(TSledovani& S, const TPozorovani& P, int64_t Ted_ms,
                                   int64_t Stena_ms, int64_t Limit_s);

enum class TRozhodnuti {
  Bez_Zaznamu,  // no record of the job: nothing to do
  Skoncil,      // the run has ended: the watch ends
  Aktivni,      // not idle for the limit by its record
  Sleduje,      // idle by its record, but not yet watched unchanged for the whole limit
  Vzdalena,     // a remote job that hangs: said, and the watch ends
  Obnovit,      // end the run's processes and start the backup again
  Vzdat,        // the starts of this hang are used up: say so once
  Vzdano,       // said already: nothing more until the job works again
};

// The decision of a check, after Kontrola_Uspela. Limit_s is the inactivity limit in
// seconds; Pocet_Pokusu the starts one hang gets.
TRozhodnuti Rozhodnout(const TSledovani& S, const TPozorovani& P, int64_t Ted_ms, int64_t Limit_s,
                       bool Vzdalena, int Pocet_Pokusu);

// How long the run has been watched unchanged at Ted_ms; 0 when not watched.
int64_t Sledovano_ms(const TSledovani& S, int64_t Ted_ms);

// The backup was started again at Ted_ms while record Id_Zaznamu was the newest: one
// start more for this hang, and the watch of it begins anew from the start.
void Zaloha_Spustena(TSledovani& S, const std::string& Id_Zaznamu, int64_t Ted_ms);
// A start failed, or was refused because a backup of the job lives: that too waits a
// whole limit before the next, so it counts as one of the hang's starts when Pocita.
void Start_Neproveden(TSledovani& S, bool Pocita, int64_t Ted_ms);
// The started backup has ended or is no longer watched as the run.
void Spustena_Skoncila(TSledovani& S);
