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
  std::string Parametry;         // what follows the program in the service's command line
                                 // (Windows; a REG_EXPAND_SZ value expanded), as written
};

// Folders searched in this order for the unit file mysql.service; the first one that
// holds it wins. A process-wide setting, so tests can supply their own unit.
extern TPoleString Lokalni_Server_Adresare_Jednotek;
// A folder that exists only while systemd runs the computer ("/run/systemd/system");
// empty: never through systemd. And the program that asks systemd to start a unit.
// Process-wide settings, so tests can take either way.
extern std::string Lokalni_Server_Znacka_Systemd;
extern std::string Lokalni_Server_Systemctl;

// Fills the record anew; whatever is not found stays empty (Port 0). A unit whose
// command is a shell (sh -c "...", as Debian's mariadb.service) names no server
// program: the record stays empty.
void Lokalni_Server_Najit(TLokalniSQLServer& Server);

struct TSQL;
// Finds the installation into SQL.Lokalni_Server and starts the server without waiting
// for it. On Windows the service manager is asked to start the service MySQL first,
// which runs the server as installed (its options, its account); only when it refuses
// (no such service, no right to start it) is the server program started with its window
// hidden and the parameters of the service's command line. While systemd runs, it is
// asked to start the unit that mysql.service names (systemctl start --no-block), which
// starts the server as the unit says, under its own user; otherwise the server program
// of the unit's command is started without arguments, detached. 0 started (or the start
// requested); 1 no service or unit, or its program does not exist or is a shell; 3 it
// could not be started (systemd refused). Zprava tells what was meant.
int Lokalni_Server_Spustit(TSQL& SQL, std::string& Zprava);

// The host of a connection names this computer: empty (the local socket), "localhost",
// a loopback address (127.x.x.x, ::1), or this computer's name (or a full name beginning
// with it), letter case aside. Only then is there a local server to start.
bool Host_Je_Tento_Pocitac(const std::string& Host);
