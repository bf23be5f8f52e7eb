#pragma once
// The tools of the machine the tests run on: the mariadb client, the python servers of
// scripts/, minisign, kill. On Linux they run directly. Under Wine they are Linux programs
// started through Wine's start of a Unix program, which gives no handle to wait on: the
// command runs inside /bin/sh, which leaves its process id and exit code in files.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// Runs Argumenty (argv[0] is the program: a Linux path such as /usr/bin/mariadb) and
// waits at most Limit_s for it. Vstup, when given, becomes its standard input (a Linux
// path: Cesta_Pro_Nastroj of a test's file, or a file of the sources). Its exit code; -1
// when it could not be run or did not end in time.
int Nastroj(const std::vector<std::string>& Argumenty, int Limit_s = 120,
            const std::string& Vstup = {});

// Starts Argumenty in the background; its Linux process id (0 when it could not start).
int64_t Spustit_Nastroj(const std::vector<std::string>& Argumenty);

// Ends a tool started above: asked first (SIGTERM), killed when still there after Sekund.
void Ukoncit_Nastroj(int64_t Pid, int Sekund = 5);

// Statements (separated by ";") as the database root of the throwaway server that
// scripts/mariadb.sh names in this process's environment (TRIVASTO_MARIADB_DIR; by default
// the tests' own server) or in Prostredi ("TRIVASTO_MARIADB_DIR=... TRIVASTO_MARIADB_PORT=..."),
// through its socket, never over TCP. Vysledek, when given, gets what they print
// (tab-separated, no column names). True when they all ran. Linux only.
bool Jako_Root(const std::string& Prikazy, const std::string& Prostredi = {}, std::string* Vysledek = nullptr);

// The Linux path of a test file, for a tool's arguments (the path itself on Linux).
std::string Cesta_Pro_Nastroj(const std::filesystem::path& Soubor);

// This test program's process id.
int64_t Id_Procesu();

// A loopback TCP socket on a free port (Port). Listening: a client that connects is left
// waiting, nothing accepts. Not listening: the port is closed again at once (-1 comes
// back), so nobody is there. Closed with Zavrit_Port.
intptr_t Otevrit_Port(bool Naslouchat, int32_t& Port);
void Zavrit_Port(intptr_t Soket);

// The name under which a loopback TLS server whose certificate names localhost and
// 127.0.0.1 is reached over TCP and verified: the address here (the client library takes
// localhost for its local socket), the DNS name on Windows (Schannel matches no address).
std::string Host_TLS();

// Whether the client library's TLS here refuses a certificate of a CA it does not trust.
// Not under Wine 8, whose chain check lets such a certificate through (the host name is
// still checked); real Windows does refuse it.
bool TLS_Overuje_Vydavatele();

// Makes the client library trust the CA of a PEM file for as long as the object lives, the
// way each system can: here through the CA file setting, which Nastaveni gives. Under
// Wine 8 the library's check against a CA file fails (CertCreateCertificateChainEngine
// refuses its exclusive-root configuration), so there the CA is put into the user's
// root store of Windows and taken out again, and Nastaveni is empty (the system's CAs).
class Duvera_CA {
 public:
  explicit Duvera_CA(const std::filesystem::path& CA);
  ~Duvera_CA();
  Duvera_CA(const Duvera_CA&) = delete;
  Duvera_CA& operator=(const Duvera_CA&) = delete;
  const std::string& Nastaveni() const { return Nastaveni_; }

 private:
  std::string Nastaveni_;  // UTF-8
  void* Certifikat_ = nullptr;
};

// A file that cannot be replaced, renamed or removed while this object lives: on Linux
// made immutable (chattr +i, which stops even root, on a file system that keeps the
// flag), on Windows held open sharing nothing but reading, as a program in use holds a
// file.
// Drzi() tells whether that worked.
class Nenahraditelny_Soubor {
 public:
  explicit Nenahraditelny_Soubor(const std::filesystem::path& Soubor);
  ~Nenahraditelny_Soubor();
  Nenahraditelny_Soubor(const Nenahraditelny_Soubor&) = delete;
  Nenahraditelny_Soubor& operator=(const Nenahraditelny_Soubor&) = delete;
  bool Drzi() const { return drzi_; }

 private:
  std::filesystem::path soubor_;
  intptr_t handle_ = -1;  // Windows: the handle held open
  bool drzi_ = false;
};

// Single-quoted for /bin/sh.
std::string Uvozovky(const std::string& Text);

}  // namespace test
