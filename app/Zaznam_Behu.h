#pragma once
// The job's newest run record as the check reads it (Dotaz_Aktivity), and what the watch
// takes of it: shared by the watchdog's check and the administrator's dry run.

#include <cstdint>
#include <string>

#include "platform/Platforma.h"
#include "util/Hlidani.h"
#include "util/Procesy.h"

struct TSQL;

struct TZaznam_Behu {
  bool Ma_Zaznam = false;  // the job has a run record
  std::string Bunky[9];  // the cells of the statement, in its order
  int32_t P1 = 0, P2 = 0;
  bool Platna_Id = false;  // both ids are numbers
  int64_t Necinnost = 0;   // seconds, as the check counts them
  TVek_Behu Vek;           // as the server reported it when it was read
  TServer_Cteni Server;    // what the server that answered could take
};

// The first row of the result of Dotaz_Aktivity in SQL.
TZaznam_Behu Precist_Zaznam(TSQL& SQL);
// Reads the newest run record of job data_name of computer pc (Dotaz_Aktivity) and what
// the server could take, asking its replication where that matters. What the previous
// read found: Jen_Pro_Cteni, the server was read-only, so the locking read is left out (a
// server that has turned read-only since refuses it, and the read is made again without
// it); Galera, it was a cluster node, so the node's state is asked (a node met first is
// read again at once with it). 0 when the server answered: a locking read refused by a
// lock answers too (Server.Zamceno); else the statement's result code. Dotaz: the
// statement last run.
int32_t Precist_Beh(TSQL& SQL, const std::string& pc, const std::string& data_name, bool Jen_Pro_Cteni,
                    bool Galera, TZaznam_Behu& Z, std::string& Dotaz);
// The same run in the same state: its id, start, end, process ids and last activity.
bool Stejny_Zaznam(const TZaznam_Behu& A, const TZaznam_Behu& B);
// Opens process Pid that the record names as Program (through Otevrit_Proces_Behu), as
// platforma::Otevrit_Proces answers; one that may not be opened but that the system names
// as another program counts as no such process (3): it is not the run's.
int Otevrit_Proces_Zaznamu(int64_t Pid, platforma::TProces& Proces, const std::string& Program);
// What the watch needs of a record read (none when Ma_Zaznam is false).
TPozorovani Pozorovani_Zaznamu(bool Ma_Zaznam, const TZaznam_Behu& Z);
