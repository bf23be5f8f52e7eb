/*
 * Reaches Linux tools from a Windows program under Wine by writing the command into a shell script
 * in a temporary folder and starting /bin/sh on it. Results come back as files: the script writes
 * a process id or exit code under a name ending in .n and renames it, while Dockat_Souboru polls
 * for the final name. That process id leads from Spustit_Nastroj, or from a Nastroj that ran out
 * of time, to Ukoncit_Nastroj, which signals through a script of its own. Sockets, the certificate
 * store and the file lock use the Windows API directly.
 */
#include "common/Nastroje.h"

#include <winsock2.h>
#include <windows.h>
#include <wincrypt.h>

#include <chrono>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "common/Pomocnik.h"

namespace test {

namespace {

using Unix_Jmeno = char*(CDECL*)(LPCWSTR);

// The command as a script file: no quoting passes through Wine's command line, and the
// arguments keep their bytes whatever Wine's code page.
std::string Skript(const std::vector<std::string>& Argumenty, const std::string& Vstup) {
  // The script sets its own PATH, so the tools do not depend on the one the shell inherits.
  std::string s = "export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin\n";
  for (const auto& a : Argumenty) s += Uvozovky(a) + " ";
  // No line break at the end: the callers append their redirections and the & to this same command
  // line.
  if (!Vstup.empty()) s += "<" + Uvozovky(Vstup);
  return s;
}

// Starts /bin/sh on Skript's file, which writes its files into Slozka.
bool Spustit_Sh(const std::filesystem::path& Slozka, const std::string& Obsah) {
  Zapsat(Slozka / "prikaz.sh", Obsah);
  // Z: is the drive under which Wine shows the Unix root by default.
  const std::wstring program = L"Z:\\bin\\sh";
  // CreateProcessW may write into its command line, so this has to be a modifiable string.
  std::wstring radek = L"\"" + program + L"\" \"" +
                       std::filesystem::path(Cesta_Pro_Nastroj(Slozka / "prikaz.sh")).wstring() + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(program.c_str(), radek.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &si, &pi))
    return false;
  // Wine hands out no usable handle for a Unix program; the files tell the rest.
  if (pi.hProcess) CloseHandle(pi.hProcess);
  if (pi.hThread) CloseHandle(pi.hThread);
  return true;
}

// Waits for a file the script writes last (through a rename, so it is whole).
std::string Dockat_Souboru(const std::filesystem::path& Soubor, int Limit_s) {
  const auto konec = std::chrono::steady_clock::now() + std::chrono::seconds(Limit_s);
  std::error_code ec;
  while (!std::filesystem::exists(Soubor, ec)) {
    // An empty result stands for time run out, which Nastroj takes as the sign to end the tool.
    if (std::chrono::steady_clock::now() > konec) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return Precist(Soubor);
}

// Empty or unreadable text gives 0, a process id that Ukoncit_Nastroj ignores.
int64_t Cislo(const std::string& Text) {
  try {
    return Text.empty() ? 0 : std::stoll(Text);
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

int Nastroj(const std::vector<std::string>& Argumenty, int Limit_s, const std::string& Vstup) {
  if (Argumenty.empty()) return -1;
  Docasny_Adresar d;
  const std::string kod = Uvozovky(Cesta_Pro_Nastroj(d / "kod"));
  const std::string pid = Uvozovky(Cesta_Pro_Nastroj(d / "pid"));
  // For /bin/false the script starts it in the background, writes its id to pid, waits, and writes
  // 1 to kod. The id is there before the wait, so a tool that hangs can still be found and ended.
  // The shell joins a quoted path and the .n after it into one name.
  const std::string obsah = Skript(Argumenty, Vstup) +
                            " &\necho $! >" + pid + ".n && mv " + pid + ".n " + pid +
                            "\nwait $!\necho $? >" + kod + ".n && mv " + kod + ".n " + kod + "\n";
  if (!Spustit_Sh(d.Cesta(), obsah)) return -1;
  const std::string vysledek = Dockat_Souboru(d / "kod", Limit_s);
  if (vysledek.empty()) {
    // With 0 seconds the script's waiting loop makes no round, so SIGKILL follows SIGTERM at once.
    Ukoncit_Nastroj(Cislo(Dockat_Souboru(d / "pid", 5)), 0);
    return -1;
  }
  return static_cast<int>(Cislo(vysledek));
}

int64_t Spustit_Nastroj(const std::vector<std::string>& Argumenty) {
  if (Argumenty.empty()) return 0;
  Docasny_Adresar d;
  const std::string pid = Uvozovky(Cesta_Pro_Nastroj(d / "pid"));
  // Its standard streams are Wine's; a server of the tests writes nothing there that matters.
  const std::string obsah = Skript(Argumenty, "") + " </dev/null >/dev/null 2>&1 &\necho $! >" +
                            pid + ".n && mv " + pid + ".n " + pid + "\n";
  if (!Spustit_Sh(d.Cesta(), obsah)) return 0;
  // The script ends after writing the id and the tool runs on; the folder may go once the id has
  // been read.
  return Cislo(Dockat_Souboru(d / "pid", 60));
}

void Ukoncit_Nastroj(int64_t Pid, int Sekund) {
  if (Pid <= 0) return;
  Docasny_Adresar d;
  const std::string konec = Uvozovky(Cesta_Pro_Nastroj(d / "konec"));
  const std::string p = std::to_string(Pid);
  // The tool is no child of this shell, so kill -0 asks whether it is still there, ten times a
  // second: Sekund 5 gives at most 50 rounds.
  const std::string obsah = "kill -TERM " + p + " 2>/dev/null\ni=0\nwhile kill -0 " + p +
                            " 2>/dev/null && [ $i -lt " + std::to_string(Sekund * 10) +
                            " ]; do sleep 0.1; i=$((i+1)); done\nkill -KILL " + p +
                            " 2>/dev/null\necho hotovo >" + konec + ".n && mv " + konec + ".n " +
                            konec + "\n";
  // Waiting for konec keeps the folder in place until the script is done; the 30 seconds on top
  // leave room for starting the shell.
  if (Spustit_Sh(d.Cesta(), obsah)) Dockat_Souboru(d / "konec", Sekund + 30);
}

int64_t Id_Procesu() { return GetCurrentProcessId(); }

std::string Host_TLS() { return "localhost"; }
bool TLS_Overuje_Vydavatele() { return false; }

Duvera_CA::Duvera_CA(const std::filesystem::path& CA) {
  const std::string Pem = Precist(CA);
  DWORD Delka = 0;
  // The first call has no buffer and only measures the decoded certificate; the second fills Der
  // and sets Delka to the length written.
  if (!CryptStringToBinaryA(Pem.c_str(), static_cast<DWORD>(Pem.size()), CRYPT_STRING_BASE64HEADER,
                            nullptr, &Delka, nullptr, nullptr))
    throw std::runtime_error("no PEM certificate in " + CA.string());
  std::string Der(Delka, '\0');
  CryptStringToBinaryA(Pem.c_str(), static_cast<DWORD>(Pem.size()), CRYPT_STRING_BASE64HEADER,
                       reinterpret_cast<BYTE*>(Der.data()), &Delka, nullptr, nullptr);
  HCERTSTORE Uloziste = CertOpenStore(CERT_STORE_PROV_SYSTEM_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, L"Root");
  if (Uloziste == nullptr) throw std::runtime_error("the user's root store cannot be opened");
  PCCERT_CONTEXT Pridany = nullptr;
  // A copy already in the store, say from a test that was cut short, is replaced instead of making
  // this fail. Pridany is the context the destructor needs to take the certificate out again.
  const BOOL Ok = CertAddEncodedCertificateToStore(Uloziste, X509_ASN_ENCODING,
                                                   reinterpret_cast<const BYTE*>(Der.data()), Delka,
                                                   CERT_STORE_ADD_REPLACE_EXISTING, &Pridany);
  // The added certificate's context stays valid after the store handle is closed.
  CertCloseStore(Uloziste, 0);
  if (!Ok) throw std::runtime_error("the CA cannot be put into the user's root store");
  Certifikat_ = const_cast<CERT_CONTEXT*>(Pridany);
}

Duvera_CA::~Duvera_CA() {
  // Deleting closes the context too.
  if (Certifikat_ != nullptr) CertDeleteCertificateFromStore(static_cast<PCCERT_CONTEXT>(Certifikat_));
}

intptr_t Otevrit_Port(bool Naslouchat, int32_t& Port) {
  // Winsock must be started before the first socket call; the static makes that happen once per
  // process, and a failure is remembered.
  static const bool winsock = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  if (!winsock) return -1;
  const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
  Port = ntohs(a.sin_port);
  if (Naslouchat) {
    listen(s, 8);
    return static_cast<intptr_t>(s);
  }
  closesocket(s);
  return -1;
}

void Zavrit_Port(intptr_t Soket) {
  if (Soket >= 0) closesocket(static_cast<SOCKET>(Soket));
}

std::string Cesta_Pro_Nastroj(const std::filesystem::path& Soubor) {
  // Wine's kernel32 exports this function and that of real Windows does not, so there the lookup
  // gives null and the call throws.
  static const auto prevod = reinterpret_cast<Unix_Jmeno>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (prevod == nullptr) throw std::runtime_error("the tools of the machine need Wine");
  char* unix_jmeno = prevod(std::filesystem::absolute(Soubor).wstring().c_str());
  if (unix_jmeno == nullptr) return {};
  std::string vysledek = unix_jmeno;
  // Wine allocates the name on the process heap and leaves freeing it to the caller.
  HeapFree(GetProcessHeap(), 0, unix_jmeno);
  return vysledek;
}


Nenahraditelny_Soubor::Nenahraditelny_Soubor(const std::filesystem::path& Soubor) : soubor_(Soubor) {
  // Others may read it (so it can be backed up), never write, rename or remove it.
  const HANDLE h = CreateFileW(Soubor.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A missing file or one already in use in a conflicting way gives INVALID_HANDLE_VALUE, and
  // Drzi() is then false.
  handle_ = reinterpret_cast<intptr_t>(h);
  drzi_ = h != INVALID_HANDLE_VALUE;
}

Nenahraditelny_Soubor::~Nenahraditelny_Soubor() {
  if (drzi_) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

}  // namespace test
