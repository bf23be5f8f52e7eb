// Stand-in for the family's backup application and its copy tool under Windows: copied
// into a program folder as Trivasto.exe and RoboCopy.exe. What it does is chosen by its
// arguments, the marks beside it and its environment:
//   cekat                   waits to be ended (5 minutes at most): a hung backup or copy
//   cekat PID [chranit]     the copy tool of a hung backup: waits until process PID ends;
//                           with chranit its access list refuses to let it be ended
//   JOB with the mark cekat a hung backup of JOB: takes the mark, starts its copy tool as
//                           its child, writes both ids to beh.txt and waits; with the mark
//                           chranit beside it, it and its copy tool refuse to be ended; with
//                           the mark sirotek, its copy tool outlives it (kopirovat SOURCE
//                           TARGET: copies the job's folder C:\data\Dokumenty, waiting)
//   JOB (TRIVASTO_TEST_DB)  a start by the watchdog in a test: adds its arguments (count,
//                           then one a line, UTF-8) to spusteno.txt beside itself, writes
//                           the folder it runs in to slozka.txt, and ends
//                           its run in the test's control database; with the mark pomalu,
//                           only after 45 s, by a new record of its own that has ended;
//                           with the mark viset, it starts its copy tool as its child,
//                           writes both ids to visi.txt and hangs before it writes any
//                           record
//   JOB (TRIVASTO_DEMO_DB)  the demo's backup: records a run of JOB in trivasto_log with
//                           its own and its copy tool's process ids; the first run is
//                           active for 5 s and then hangs, a later one finishes after 3 s
// The database is the throwaway server of the tests and the demo (127.0.0.1:3306), reached
// through the client library beside the program, as the watchdog reaches it.

#include <windows.h>

#include <aclapi.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Pomocne_Windows.h"
#include "sql/SQLUnit.h"
#include "sql/mysql.h"

namespace {

std::wstring Slozka() {
  std::wstring cesta(32768, L'\0');
  cesta.resize(GetModuleFileNameW(nullptr, cesta.data(), static_cast<DWORD>(cesta.size())));
  return cesta.substr(0, cesta.find_last_of(L'\\'));
}

std::wstring Promenna(const wchar_t* Jmeno) {
  std::wstring hodnota(32768, L'\0');
  hodnota.resize(GetEnvironmentVariableW(Jmeno, hodnota.data(), static_cast<DWORD>(hodnota.size())));
  return hodnota;
}

// Written whole through a temporary name, so a reader never sees half.
void Zapsat(const std::wstring& Jmeno, const std::string& Text) {
  const std::wstring soubor = Slozka() + L"\\" + Jmeno;
  FILE* f = _wfopen((soubor + L".tmp").c_str(), L"wb");
  if (!f) return;
  fwrite(Text.data(), 1, Text.size(), f);
  fclose(f);
  MoveFileExW((soubor + L".tmp").c_str(), soubor.c_str(), MOVEFILE_REPLACE_EXISTING);
}

bool Je_Znacka(const wchar_t* Jmeno) {
  return GetFileAttributesW((Slozka() + L"\\" + Jmeno).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::string Precist(const std::wstring& Jmeno) {
  std::string obsah;
  if (FILE* f = _wfopen((Slozka() + L"\\" + Jmeno).c_str(), L"rb")) {
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) obsah.append(buf, n);
    fclose(f);
  }
  return obsah;
}

// The copy tool: this program again under the copy tool's name, as a child of this one.
bool Spustit_Kopii(const std::wstring& Parametry, PROCESS_INFORMATION& Kopie) {
  const std::wstring robocopy = Slozka() + L"\\RoboCopy.exe";
  std::wstring radek = L"\"" + robocopy + L"\" " + Parametry;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  if (!CreateProcessW(robocopy.c_str(), radek.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &Kopie))
    return false;
  CloseHandle(Kopie.hThread);
  return true;
}

// From now on only querying, reading and waiting for this process are allowed to anyone:
// no one may end it (as a process of another user or a higher level refuses).
void Chranit_Se() {
  EXPLICIT_ACCESS_W pristup{};
  pristup.grfAccessPermissions = PROCESS_QUERY_INFORMATION | PROCESS_QUERY_LIMITED_INFORMATION |
                                 PROCESS_VM_READ | SYNCHRONIZE | READ_CONTROL;
  pristup.grfAccessMode = SET_ACCESS;
  pristup.grfInheritance = NO_INHERITANCE;
  BYTE kazdy[SECURITY_MAX_SID_SIZE];
  DWORD velikost = sizeof kazdy;
  if (!CreateWellKnownSid(WinWorldSid, nullptr, kazdy, &velikost)) return;
  pristup.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  pristup.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  pristup.Trustee.ptstrName = reinterpret_cast<wchar_t*>(kazdy);
  PACL acl = nullptr;
  if (SetEntriesInAclW(1, &pristup, nullptr, &acl) != ERROR_SUCCESS) return;
  SetSecurityInfo(GetCurrentProcess(), SE_KERNEL_OBJECT,
                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr,
                  acl, nullptr);
  LocalFree(acl);
}

// The copy tool of a hung backup: waits as long as the backup lives.
int Kopie(DWORD Rodic, bool Chranit) {
  if (Chranit) Chranit_Se();
  const HANDLE rodic = OpenProcess(SYNCHRONIZE, FALSE, Rodic);
  if (rodic == nullptr) return 1;
  WaitForSingleObject(rodic, 300000);
  CloseHandle(rodic);
  return 0;
}

// A hung backup: its copy tool as its child, both ids in beh.txt, then waiting.
int Zaseknuta() {
  const bool chranit = Je_Znacka(L"chranit");
  if (chranit) Chranit_Se();
  // With the mark sirotek the copy tool goes on copying after its backup has died, with
  // the job's source (C:\data in the tests' rows) among its parameters as robocopy has it.
  const std::wstring kopie_parametry =
      Je_Znacka(L"sirotek") ? L"kopirovat C:\\data\\Dokumenty D:\\zaloha /MIR"
                            : L"cekat " + std::to_wstring(GetCurrentProcessId()) + (chranit ? L" chranit" : L"");
  PROCESS_INFORMATION kopie{};
  if (!Spustit_Kopii(kopie_parametry, kopie)) return 1;
  CloseHandle(kopie.hProcess);
  Zapsat(L"beh.txt", std::to_string(GetCurrentProcessId()) + " " + std::to_string(kopie.dwProcessId));
  Sleep(300000);
  return 0;
}

// A session on the throwaway server; a failure is noted in chyba.txt beside the program.
bool Otevrit(TSQL& Relace, const std::wstring& Uzivatel, const std::wstring& Heslo,
             const std::wstring& Databaze) {
  MySQL_Nacist("");
  std::string chyba;
  using platforma::Uzky_Text;
  // The address scripts/mariadb.sh chose (TRIVASTO_MARIADB_HOST), 127.0.0.1 without it.
  const char* Adresa = std::getenv("TRIVASTO_MARIADB_HOST");
  if (SQL_Otevrit(Relace, Adresa != nullptr && *Adresa != '\0' ? Adresa : "127.0.0.1", Uzky_Text(Uzivatel), Uzky_Text(Heslo), Uzky_Text(Databaze),
                  3306, chyba) == 0)
    return true;
  Zapsat(L"chyba.txt", chyba + " / " + SQL_Text_Chyby(Relace) + "\n");
  return false;
}

bool Provest(TSQL& Relace, const std::string& Dotaz) {
  if (SQL_Dotaz(Relace, Dotaz) == 0) return true;
  Zapsat(L"chyba.txt", Dotaz + ": " + SQL_Text_Chyby(Relace) + "\n");
  return false;
}

int Test(int argc, wchar_t** argv, const std::wstring& Databaze) {
  std::string argumenty = Precist(L"spusteno.txt") + std::to_string(argc - 1) + "\n";
  for (int i = 1; i < argc; ++i) argumenty += platforma::Utf8_Text(argv[i]) + "\n";
  Zapsat(L"spusteno.txt", argumenty);
  std::wstring slozka(32768, L'\0');
  slozka.resize(GetCurrentDirectoryW(static_cast<DWORD>(slozka.size()), slozka.data()));
  Zapsat(L"slozka.txt", platforma::Utf8_Text(slozka));
  if (Je_Znacka(L"viset")) {
    PROCESS_INFORMATION kopie{};
    if (!Spustit_Kopii(L"cekat " + std::to_wstring(GetCurrentProcessId()), kopie)) return 1;
    CloseHandle(kopie.hProcess);
    Zapsat(L"visi.txt", std::to_string(GetCurrentProcessId()) + " " + std::to_string(kopie.dwProcessId));
    Sleep(300000);
    return 0;
  }
  const bool pomalu = Je_Znacka(L"pomalu");
  if (pomalu) Sleep(45000);
  TSQL relace;
  if (!Otevrit(relace, L"trivasto", L"trivasto", Databaze)) return 1;
  const bool ok =
      pomalu ? Provest(relace, "insert into trivasto_log (pc, data_name, spusteno, ukonceno, "
                               "id_procesu_trivasto, posledni_aktivita) select pc, data_name, now(), "
                               "now(), " + std::to_string(GetCurrentProcessId()) +
                                   ", now() from trivasto_log order by id desc limit 1")
             : Provest(relace, "update trivasto_log set ukonceno = now()");
  SQL_Zavrit(relace);
  return ok ? 0 : 1;
}

// A text as a double-quoted SQL literal (the demo's job and computer names).
std::string Literal(const std::wstring& Text) {
  std::string s = "\"";
  for (char c : platforma::Uzky_Text(Text)) {
    if (c == '\\' || c == '"') s += '\\';
    s += c;
  }
  return s + "\"";
}

int Demo(const std::wstring& Zaloha, const std::wstring& Databaze) {
  // The copy tool: this program again, waiting under the copy tool's name.
  PROCESS_INFORMATION kopie{};
  if (!Spustit_Kopii(L"cekat", kopie)) return 1;
  TSQL relace;
  const std::string vlastni = std::to_string(GetCurrentProcessId());
  if (!Otevrit(relace, Promenna(L"TRIVASTO_DEMO_USER"), Promenna(L"MYSQL_PWD"), Databaze) ||
      !Provest(relace, "insert into trivasto_log (pc, data_name, spusteno, id_procesu_trivasto, "
                       "id_procesu_robocopy, posledni_aktivita) values (" +
                           Literal(Promenna(L"TRIVASTO_DEMO_PC")) + ", " + Literal(Zaloha) +
                           ", now(), " + vlastni + ", " + std::to_string(kopie.dwProcessId) +
                           ", now())") ||
      !Provest(relace, "select last_insert_id()")) {
    TerminateProcess(kopie.hProcess, 1);  // no run recorded: nothing for the watchdog to end
    return 1;
  }
  std::string id;
  SQL_Hodnota(relace, 0, 0, id);
  const std::wstring znacka = Slozka() + L"\\.prvni_beh";
  if (GetFileAttributesW(znacka.c_str()) != INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "demo Trivasto.exe (pid %s): started again, copying for 3 s and finishing\n",
                 vlastni.c_str());
    Sleep(3000);
    TerminateProcess(kopie.hProcess, 0);
    Provest(relace, "update trivasto_log set posledni_aktivita = now(), ukonceno = now() where id = " + id);
    SQL_Zavrit(relace);
    return 0;
  }
  Zapsat(L".prvni_beh", "");
  std::fprintf(stderr, "demo Trivasto.exe (pid %s): copying, activity for 5 s, then hanging\n",
               vlastni.c_str());
  for (int i = 0; i < 5; ++i) {
    Sleep(1000);
    Provest(relace, "update trivasto_log set posledni_aktivita = now() where id = " + id);
  }
  SQL_Zavrit(relace);
  Sleep(300000);  // hung, until the watchdog ends it
  return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc == 2 && std::wstring(argv[1]) == L"cekat") {
    Sleep(300000);
    return 0;
  }
  if (argc >= 2 && std::wstring(argv[1]) == L"kopirovat") {
    Sleep(300000);
    return 0;
  }
  if (argc >= 3 && std::wstring(argv[1]) == L"cekat")
    return Kopie(static_cast<DWORD>(_wtoi(argv[2])), argc == 4 && std::wstring(argv[3]) == L"chranit");
  // The mark is taken by renaming it: one hung backup per mark.
  if (argc == 2 && MoveFileW((Slozka() + L"\\cekat").c_str(),
                             (Slozka() + L"\\cekat." + std::to_wstring(GetCurrentProcessId())).c_str()))
    return Zaseknuta();
  if (const std::wstring demo = Promenna(L"TRIVASTO_DEMO_DB"); !demo.empty() && argc == 2)
    return Demo(argv[1], demo);
  if (const std::wstring test = Promenna(L"TRIVASTO_TEST_DB"); !test.empty())
    return Test(argc, argv, test);
  return 2;
}
