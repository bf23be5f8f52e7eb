// Standard error that never holds the program up, and the standard streams made safe,
// on Windows.

#include "platform/Platforma.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/Pomocne_Windows.h"

namespace platforma {

namespace {

// Longest line written at once, as a pipe takes it on Linux.
constexpr size_t kMax_Radek = 4096;
// Lines waiting for a slow reader; a line beyond them is dropped whole.
constexpr size_t kMax_Cekajicich = 64;
// How long the caller lets its line be written before it goes on without it: long enough
// for a reader that reads, so the last line before the program ends is not lost in the
// queue, and short enough not to hold the program up.
constexpr auto kCekani_Na_Zapis = std::chrono::milliseconds(200);

// Windows has no non-blocking write to a pipe that leaves the handle's state (shared
// with the shell) untouched, so the lines go through a queue to a thread of their own:
// the caller waits a moment at most, and a reader that does not read only fills the queue.
struct TFronta {
  std::mutex Zamek;
  std::condition_variable Signal;
  std::condition_variable Zapsano;
  std::deque<std::string> Radky;
  uint64_t Prijato = 0;   // lines put in the queue so far
  uint64_t Hotovo = 0;    // lines written (or failed) so far
  bool Bezi = false;
};

TFronta& Fronta() {
  static TFronta* f = new TFronta;  // lives to the end: the thread never stops
  return *f;
}

void Zapisovat(HANDLE Vystup) {
  TFronta& f = Fronta();
  for (;;) {
    std::string radek;
    {
      std::unique_lock<std::mutex> z(f.Zamek);
      f.Signal.wait(z, [&f] { return !f.Radky.empty(); });
      radek = std::move(f.Radky.front());
      f.Radky.pop_front();
    }
    DWORD zapsano = 0;
    WriteFile(Vystup, radek.data(), static_cast<DWORD>(radek.size()), &zapsano, nullptr);
    {
      std::lock_guard<std::mutex> z(f.Zamek);
      ++f.Hotovo;
    }
    f.Zapsano.notify_all();
  }
}

// A cut line must still be valid UTF-8: the cut moves back to the start of a character.
size_t Hranice_Znaku(const std::string& Text, size_t Pozice) {
  while (Pozice > 0 && (static_cast<unsigned char>(Text[Pozice]) & 0xC0) == 0x80) --Pozice;
  return Pozice;
}

}  // namespace

void Zapsat_Chybovy_Vystup(const std::string& Radek) {
  const HANDLE h = GetStdHandle(STD_ERROR_HANDLE);
  if (h == nullptr || h == INVALID_HANDLE_VALUE || Radek.empty()) return;
  std::string radek = Radek;
  if (radek.size() > kMax_Radek) {
    radek.resize(Hranice_Znaku(radek, kMax_Radek - 1));
    radek += '\n';
  }
  const DWORD druh = GetFileType(h);
  if (druh == FILE_TYPE_DISK) {
    // A file takes the line at once.
    DWORD zapsano = 0;
    WriteFile(h, radek.data(), static_cast<DWORD>(radek.size()), &zapsano, nullptr);
    return;
  }
  TFronta& f = Fronta();
  std::unique_lock<std::mutex> z(f.Zamek);
  if (!f.Bezi) {
    try {
      std::thread(Zapisovat, h).detach();
      f.Bezi = true;
    } catch (...) {
      return;  // no thread to be had: the line is dropped
    }
  }
  if (f.Radky.size() >= kMax_Cekajicich) return;
  f.Radky.push_back(std::move(radek));
  const uint64_t moje = ++f.Prijato;
  f.Signal.notify_one();
  f.Zapsano.wait_for(z, kCekani_Na_Zapis, [&f, moje] { return f.Hotovo >= moje; });
}

void Zapsat_Na_Vystup(int Proud, const std::string& Utf8) {
  FILE* const f = Proud == 2 ? stderr : stdout;
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f)));
  // A console shows the bytes of WriteFile in its own code page (852 or 1250 in Czech
  // Windows, 437 elsewhere): UTF-16 shows the letters themselves. A console is a
  // character device that WriteConsoleW writes to (a handle opened for writing alone
  // answers no console query); the NUL device, also one, refuses it and gets the bytes.
  if (h != INVALID_HANDLE_VALUE && h != nullptr && GetFileType(h) == FILE_TYPE_CHAR && !Utf8.empty()) {
    std::wstring w(Utf8.size(), L'\0');
    const int n = MultiByteToWideChar(CP_UTF8, 0, Utf8.data(), static_cast<int>(Utf8.size()), w.data(),
                                      static_cast<int>(w.size()));
    std::fflush(f);
    DWORD zapsano = 0;
    if (n > 0 && WriteConsoleW(h, w.data(), static_cast<DWORD>(std::min(n, 8192)), &zapsano, nullptr)) {
      for (int od = static_cast<int>(zapsano); od < n; od += static_cast<int>(zapsano))
        if (!WriteConsoleW(h, w.data() + od, static_cast<DWORD>(std::min(n - od, 8192)), &zapsano,
                           nullptr) ||
            zapsano == 0)
          return;
      return;
    }
  }
  std::fwrite(Utf8.data(), 1, Utf8.size(), f);
}

void Pripravit_Standardni_Proudy() {
  // A window program starts without standard streams: descriptors 0-2 get the NUL
  // device, so no file the program opens later takes their numbers. A pipe without a
  // reader fails a write on Windows (there is no signal that would end the process).
  for (int fd = 0; fd <= 2; ++fd) {
    if (_get_osfhandle(fd) >= 0) continue;
    const int nul = _open("NUL", (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_BINARY | _O_NOINHERIT);
    if (nul < 0) continue;
    if (nul != fd) {
      _dup2(nul, fd);
      _close(nul);
    }
  }
}

// Windows' own desktop is always there for a window program.
bool Displej_Odpovida(int) { return true; }

bool Precist_Radek_Vstupu(std::string& Utf8, bool Bez_Ozveny) {
  Utf8.clear();
  const HANDLE h = GetStdHandle(STD_INPUT_HANDLE);
  DWORD rezim = 0;
  if (h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &rezim)) {
    // A console gives the typed characters as UTF-16 whatever its code page.
    if (Bez_Ozveny) SetConsoleMode(h, rezim & ~static_cast<DWORD>(ENABLE_ECHO_INPUT));
    std::wstring radek;
    bool neco = false;
    for (;;) {
      wchar_t znak = 0;
      DWORD precteno = 0;
      if (!ReadConsoleW(h, &znak, 1, &precteno, nullptr) || precteno == 0) break;
      neco = true;
      if (znak == L'\n') break;
      if (znak != L'\r' && radek.size() < 4096) radek += znak;
    }
    if (Bez_Ozveny) {
      SetConsoleMode(h, rezim);
      // The Enter the console did not echo: the next output starts on a line of its own.
      DWORD zapsano = 0;
      WriteConsoleW(GetStdHandle(STD_ERROR_HANDLE), L"\r\n", 2, &zapsano, nullptr);
    }
    Utf8 = Utf8_Text(radek);
    if (Utf8.size() > 4096) Utf8.resize(4096);
    return neco;
  }
  bool neco = false;
  for (int c; (c = std::fgetc(stdin)) != EOF;) {
    neco = true;
    if (c == '\n') break;
    if (Utf8.size() < 4096) Utf8 += static_cast<char>(c);
  }
  if (!Utf8.empty() && Utf8.back() == '\r') Utf8.pop_back();
  return neco;
}

}  // namespace platforma
