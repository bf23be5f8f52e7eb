#pragma once
// What the update tests share: the throwaway FTP and /json servers of scripts/ started
// and stopped by their process id, a minisign key pair made with the minisign tool,
// and an application directory with its Trivasto.ini. The servers and minisign are
// tools of the Linux machine; under Wine they are reached through common/Nastroje.h.

#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/Nastroje.h"
#include "common/Servery_Skriptu.h"
#include "common/Pomocnik.h"
#include "config/Ini_Soubor.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace test {

inline const char* kUzivatel = "aktualizace";
inline const char* kHeslo = "Tajne-heslo-42";
// The application whose server lists the tests publish.
inline const char* kAplikace = "trivasto";

// FTP server whose user's home is Koren.
inline std::unique_ptr<Server> FTP_Server(const std::filesystem::path& Koren,
                                          std::vector<std::string> Dalsi = {}) {
  std::vector<std::string> a = {"--dir", Cesta_Pro_Nastroj(Koren), "--user", kUzivatel, "--password", kHeslo};
  a.insert(a.end(), Dalsi.begin(), Dalsi.end());
  return std::make_unique<Server>("ftp_server.sh", a);
}

// A minisign key pair without a password.
class Klic {
 public:
  Klic() {
    EXPECT_EQ(Minisign({"-G", "-W", "-f", "-p", Cesta_Pro_Nastroj(dir_ / "k.pub"), "-s",
                        Cesta_Pro_Nastroj(dir_ / "k.key")}),
              0);
    std::ifstream f(dir_ / "k.pub");
    std::getline(f, verejny_);
    std::getline(f, verejny_);
  }
  const std::string& Verejny() const { return verejny_; }
  std::filesystem::path Tajny() const { return dir_ / "k.key"; }
  // minisign's own check of the signature beside Soubor with this key.
  bool Overit(const std::filesystem::path& Soubor) const {
    return Minisign({"-V", "-p", Cesta_Pro_Nastroj(dir_ / "k.pub"), "-m", Cesta_Pro_Nastroj(Soubor)}) == 0;
  }
  // Writes Soubor.minisig beside the file, with minisign's own trusted comment (which
  // names the file) unless Komentar gives another.
  void Podepsat(const std::filesystem::path& Soubor, bool Stary_Format = false,
                const std::string& Komentar = "") const {
    std::vector<std::string> a = {"-S", "-s", Cesta_Pro_Nastroj(dir_ / "k.key")};
    if (Stary_Format) a.push_back("-l");
    if (!Komentar.empty()) a.insert(a.end(), {"-t", Komentar});
    a.insert(a.end(), {"-m", Cesta_Pro_Nastroj(Soubor)});
    EXPECT_EQ(Minisign(a), 0);
  }
  // Signs a server list as the publisher does for an application: the trusted comment
  // names the file, the application and the signing time (seconds; now when not given).
  void Podepsat_Seznam(const std::filesystem::path& Soubor, const std::string& Aplikace = kAplikace,
                       long long Cas = -1) const {
    if (Cas < 0) Cas = static_cast<long long>(std::time(nullptr));
    Podepsat(Soubor, false,
             "timestamp:" + std::to_string(Cas) + "\tfile:" + Soubor.filename().string() + "\taplikace:" + Aplikace);
  }
  // Signs the file's content as the publisher signed it under another name: the
  // signature lies beside Soubor but names Jmeno.
  void Podepsat_Jako(const std::filesystem::path& Soubor, const std::string& Jmeno) const {
    Docasny_Adresar jinde;
    std::filesystem::copy_file(Soubor, jinde / Jmeno);
    Podepsat(jinde / Jmeno);
    // Removed first: MinGW's copy_file refuses to overwrite ("File exists").
    std::filesystem::path podpis = Soubor;
    podpis += ".minisig";
    std::filesystem::remove(podpis);
    std::filesystem::copy_file(jinde / (Jmeno + ".minisig"), podpis);
  }

 private:
  // The tool's own messages go to standard error, where a failure leaves its reason.
  static int Minisign(std::vector<std::string> Argumenty) {
    Argumenty.insert(Argumenty.begin(), "/usr/bin/minisign");
    return Nastroj(Argumenty, 60);
  }

  Docasny_Adresar dir_;
  std::string verejny_;
};

// The server list's lines that bind a file to its bytes, as the publisher writes them:
// "SHA-256 ", the hash in lower-case hex, a blank, the name; then "SIZE ", the size, a
// blank, the name.
inline std::string Radek_Sha256(const std::string& Nazev, const std::string& Obsah) {
  unsigned char h[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(Obsah.data()), Obsah.size());
  std::string hex;
  for (unsigned char b : h) {
    hex += "0123456789abcdef"[b >> 4];
    hex += "0123456789abcdef"[b & 15];
  }
  return "SHA-256 " + hex + " " + Nazev + "\r\nSIZE " + std::to_string(Obsah.size()) + " " + Nazev;
}

// A finishing program for the tests: writes its arguments, one a line, into
// spusteno.txt beside itself (a shell script on Linux, a small program on Windows).
inline const std::string kDokonceni = Precist(TRIVASTO_DOKONCENI);

// Password in the encoded form of the login files: four digits per character.
inline std::string Zakodovat(const std::string& Heslo, int Posun = 0, int Delitel = 1) {
  std::string v;
  for (unsigned char c : Heslo) {
    std::string g = std::to_string(c * Delitel + Posun);
    v += std::string(4 - g.size(), '0') + g;
  }
  return v;
}

// Sets the file's last change (local time, "YYYY-MM-DD HH:MM" or "YYYY-MM-DD HH:MM:SS").
inline void Nastavit_Cas(const std::filesystem::path& Soubor, const std::string& Kdy) {
  int r = 0, m = 0, d = 0, h = 0, n = 0, s = 0;
  ASSERT_GE(std::sscanf(Kdy.c_str(), "%d-%d-%d %d:%d:%d", &r, &m, &d, &h, &n, &s), 5) << Kdy;
  std::tm t{};
  t.tm_year = r - 1900;
  t.tm_mon = m - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = n;
  t.tm_sec = s;
  t.tm_isdst = -1;  // whatever the local rules say for that day
  const std::time_t kdy = std::mktime(&t);
  ASSERT_NE(kdy, static_cast<std::time_t>(-1)) << Kdy;
  std::filesystem::last_write_time(
      Soubor, std::chrono::file_clock::from_sys(std::chrono::system_clock::from_time_t(kdy)));
}

// The application directory of one test: the program's path points into it, so its
// Trivasto.ini holds the test's settings.
class Aplikace_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(A());
    Nastavit_Cestu_Programu((A() / "Trivasto_hlidac.exe").string());
    Zapsat(A() / "Trivasto_hlidac.exe", "program");
  }
  void TearDown() override { Nastavit_Cestu_Programu(""); }

  std::filesystem::path A() const { return tmp_ / "app"; }
  void Nastaveni(const std::string& Klic_Utf8, const std::string& Hodnota) {
    TIniSoubor ini(Adresar_Programu() + "/Trivasto.ini");
    ASSERT_TRUE(ini.Zapsat_Text(CZ("Aktualizace"), Utf8_Na_Cp1250(Klic_Utf8), Hodnota));
  }

  Docasny_Adresar tmp_;
};

// One FTP server for every test of a suite (Suite: the test class itself), its user's
// home a temporary folder that Pripravit may fill before the server starts.
// The suite's key pair signs what the publisher would sign.
template <class Suite>
class Sdileny_FTP_Test : public Aplikace_Test {
 protected:
  static void Spustit(std::vector<std::string> Dalsi = {},
                      void (*Pripravit)(const std::filesystem::path&) = nullptr) {
    klic_ = new Klic();
    koren_ = new Docasny_Adresar();
    if (Pripravit != nullptr) Pripravit(koren_->Cesta());
    server_ = FTP_Server(koren_->Cesta(), std::move(Dalsi)).release();
  }
  static void SetUpTestSuite() { Spustit(); }
  static void TearDownTestSuite() {
    delete server_;
    delete koren_;
    delete klic_;
    server_ = nullptr;
    koren_ = nullptr;
    klic_ = nullptr;
  }

  static inline Klic* klic_ = nullptr;
  static inline Docasny_Adresar* koren_ = nullptr;
  static inline Server* server_ = nullptr;
};

}  // namespace test
