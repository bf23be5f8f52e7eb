#pragma once
// The MySQL/MariaDB server installed on this computer: found through the ImagePath of
// the service MySQL in the registry on Windows, through the ExecStart line of its
// systemd unit mysql.service on Linux, and started in the background (its window
// hidden) when the first attempt to reach the control database fails. Paths are cp1250
// texts with the system's separator.

#include <cstdint>
#include <string>

#include "util/Rutiny.h"

struct TLokalniSQLServer {
  std::string Zakladni_Adresar;  // base directory of the installation
  std::string MySQLd;            // full path of the server program
  std::string MySQLDump;         // full path of the dump program
  std::string My_Ini;            // full path of the server's options file
  std::string Datovy_Adresar;    // data directory
  int32_t Port = 0;              // TCP port from the options file, 0 when unknown
};

// Folders searched in this order for the unit file mysql.service; the first one that
// holds it wins. A process-wide setting, so tests can supply their own unit.
extern TPoleString Lokalni_Server_Adresare_Jednotek;

// Fills the record anew; whatever is not found stays empty (Port 0).
void Lokalni_Server_Najit(TLokalniSQLServer& Server);

struct TSQL;
// Finds the installation into SQL.Lokalni_Server and starts its server program without
// arguments, detached, without waiting for it. 0 started; 1 the program does not exist;
// 3 it could not be started. Zprava tells which program was meant.
int Lokalni_Server_Spustit(TSQL& SQL, std::string& Zprava);
