/*
 * Builds a quoted command line, opens inheritable handles for the three standard streams and runs
 * the program with CreateProcessW under a time limit. Text arrives as UTF-8 and goes through
 * Siroky before it reaches the wide-character calls. The child takes over this process's
 * environment, so a TMP set by Nastavit_Docasnou_Slozku applies to programs started later.
 */
#include "common/Proces.h"

#include <windows.h>

#include <optional>

namespace test {

namespace {

std::wstring Siroky(const std::string& Utf8) {
  if (Utf8.empty()) return {};
  // The first call just measures; with an explicit length no terminating zero is counted, so n is
  // exactly the size of the result.
  const int n = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), nullptr, 0);
  std::wstring v(n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), v.data(), n);
  return v;
}

// One argument of a command line as the C runtime splits it again: quoted, with the
// backslashes before a quote (and before the closing one) doubled.
std::wstring Argument(const std::wstring& A) {
  std::wstring v = L"\"";
  size_t lomitka = 0;
  for (wchar_t c : A) {
    if (c == L'\\') {
      ++lomitka;
      continue;
    }
    // Backslashes are held back until the next character shows their meaning. For a\"b one is
    // pending at the quote, so 1 * 2 + 1 = 3 are written and then the quote; before an ordinary
    // character they stay as they are.
    v.append(c == L'"' ? lomitka * 2 + 1 : lomitka, L'\\');
    lomitka = 0;
    v += c;
  }
  v.append(lomitka * 2, L'\\');
  return v + L"\"";
}

HANDLE Otevrit(const std::wstring& Cesta, bool Zapis) {
  SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};  // inherited by the child
  return CreateFileW(Cesta.c_str(), Zapis ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &sa, Zapis ? CREATE_ALWAYS : OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int Spustit_Program(const std::vector<std::string>& Argumenty, const std::filesystem::path& Adresar,
                    const std::filesystem::path& Vystup, const std::filesystem::path& Chyby,
                    int Limit_s, const std::filesystem::path& Vstup) {
  if (Argumenty.empty()) return -1;
  const std::wstring program = Siroky(Argumenty[0]);
  std::wstring radek;
  for (const auto& a : Argumenty) radek += (radek.empty() ? L"" : L" ") + Argument(Siroky(a));
  const HANDLE vstup = Otevrit(Vstup.empty() ? std::wstring(L"NUL") : Vstup.wstring(), false);
  const HANDLE vystup = Otevrit(Vystup.wstring(), true);
  const HANDLE chyby = Otevrit(Chyby.wstring(), true);
  int vysledek = -1;
  if (vstup != INVALID_HANDLE_VALUE && vystup != INVALID_HANDLE_VALUE && chyby != INVALID_HANDLE_VALUE) {
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = vstup;
    si.hStdOutput = vystup;
    si.hStdError = chyby;
    PROCESS_INFORMATION pi{};
    // The command line is passed through data() because CreateProcessW may modify that buffer, so
    // it must be writable.
    if (CreateProcessW(program.c_str(), radek.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                       nullptr, Adresar.wstring().c_str(), &si, &pi)) {
      CloseHandle(pi.hThread);
      if (WaitForSingleObject(pi.hProcess, static_cast<DWORD>(Limit_s) * 1000) == WAIT_OBJECT_0) {
        DWORD kod = 0;
        if (GetExitCodeProcess(pi.hProcess, &kod)) vysledek = static_cast<int>(kod);
      } else {
        TerminateProcess(pi.hProcess, 1);
        // Termination is asynchronous; the bounded wait gives the process time to go and release
        // its files before the caller looks at them.
        WaitForSingleObject(pi.hProcess, 5000);
      }
      CloseHandle(pi.hProcess);
    }
  }
  for (HANDLE h : {vstup, vystup, chyby})
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  return vysledek;
}

void Nastavit_Docasnou_Slozku(const std::filesystem::path& Slozka) {
  static const std::optional<std::wstring> puvodni = [] {
    std::wstring v(32768, L'\0');
    const DWORD n = GetEnvironmentVariableW(L"TMP", v.data(), static_cast<DWORD>(v.size()));
    // 0 means unset or empty, and both are later put back as unset. On success n excludes the
    // terminating zero; a value of n not below the buffer size would mean the text did not fit.
    if (n == 0 || n >= v.size()) return std::optional<std::wstring>();
    v.resize(n);
    return std::optional<std::wstring>(v);
  }();
  if (!Slozka.empty())
    SetEnvironmentVariableW(L"TMP", Slozka.wstring().c_str());
  else
    SetEnvironmentVariableW(L"TMP", puvodni ? puvodni->c_str() : nullptr);
}

int64_t Id_Tohoto_Procesu() { return static_cast<int64_t>(GetCurrentProcessId()); }

}  // namespace test
