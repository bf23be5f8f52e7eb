#pragma once
// What the update tests share: the throwaway FTP and /json servers of scripts/ started
// and stopped by their process id, a minisign key pair made with the minisign tool,
// and an application directory with its Trivasto.ini.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>

#include "common/Pomocnik.h"
#include "config/Ini_Soubor.h"
#include "platform/Platforma.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace test {

inline std::string Uvozovky(const std::string& t) {
  std::string v = "'";
  for (char c : t) v += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return v + "'";
}

// A server of scripts/ running for at most three minutes; the port it took is read
// from the file the script writes once it listens.
class Server {
 public:
  Server(const std::string& Skript, std::vector<std::string> Argumenty) {
    const std::string port_soubor = (dir_ / "port").string();
    const bool python = Skript.size() > 3 && Skript.substr(Skript.size() - 3) == ".py";
    const std::string program = python ? "/usr/bin/python3" : "/bin/bash";
    std::vector<std::string> argv = {program, std::string(TRIVASTO_ZDROJ) + "/scripts/" + Skript};
    argv.insert(argv.end(), Argumenty.begin(), Argumenty.end());
    argv.insert(argv.end(), {"--port-file", port_soubor, "--doba", "180"});
    pid_ = platforma::Spustit_Proces(program, argv, true);
    for (int i = 0; i < 1000 && port_ == 0; ++i) {
      std::ifstream f(port_soubor);
      if (!(f >> port_)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (port_ == 0) ADD_FAILURE() << "server " << Skript << " did not start";
  }
  ~Server() {
    if (pid_ != 0) platforma::Ukoncit_Proces(pid_, "python3");
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int Port() const { return port_; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  Docasny_Adresar dir_;
  int64_t pid_ = 0;
  int port_ = 0;
};

inline const char* kUzivatel = "aktualizace";
inline const char* kHeslo = "Tajne-heslo-42";

// FTP server whose user's home is Koren.
inline std::unique_ptr<Server> FTP_Server(const std::filesystem::path& Koren,
                                          std::vector<std::string> Dalsi = {}) {
  std::vector<std::string> a = {"--dir", Koren.string(), "--user", kUzivatel, "--password", kHeslo};
  a.insert(a.end(), Dalsi.begin(), Dalsi.end());
  return std::make_unique<Server>("ftp_server.sh", a);
}

// A minisign key pair without a password.
class Klic {
 public:
  Klic() {
    const std::string p = (dir_ / "k.pub").string(), s = (dir_ / "k.key").string();
    EXPECT_EQ(std::system(("minisign -G -W -f -p " + Uvozovky(p) + " -s " + Uvozovky(s) +
                           " >/dev/null 2>&1")
                              .c_str()),
              0);
    std::ifstream f(p);
    std::getline(f, verejny_);
    std::getline(f, verejny_);
  }
  const std::string& Verejny() const { return verejny_; }
  // Writes Soubor.minisig beside the file, with minisign's own trusted comment (which
  // names the file) unless Komentar gives another.
  void Podepsat(const std::filesystem::path& Soubor, bool Stary_Format = false,
                const std::string& Komentar = "") const {
    const std::string k = (dir_ / "k.key").string();
    EXPECT_EQ(std::system(("minisign -S " + std::string(Stary_Format ? "-l " : "") + "-s " +
                           Uvozovky(k) + (Komentar.empty() ? "" : " -t " + Uvozovky(Komentar)) +
                           " -m " + Uvozovky(Soubor.string()) + " >/dev/null 2>&1")
                              .c_str()),
              0);
  }
  // Signs the file's content as the publisher signed it under another name: the
  // signature lies beside Soubor but names Jmeno.
  void Podepsat_Jako(const std::filesystem::path& Soubor, const std::string& Jmeno) const {
    Docasny_Adresar jinde;
    std::filesystem::copy_file(Soubor, jinde / Jmeno);
    Podepsat(jinde / Jmeno);
    std::filesystem::copy_file(jinde / (Jmeno + ".minisig"), Soubor.string() + ".minisig",
                               std::filesystem::copy_options::overwrite_existing);
  }

 private:
  Docasny_Adresar dir_;
  std::string verejny_;
};

// A finishing program for the tests: writes its arguments, one a line, into
// spusteno.txt beside itself.
inline const std::string kDokonceni =
    "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/spusteno.txt\"\n";

// A widget application for tests that show windows, made once per process on the
// offscreen platform unless another one was chosen.
inline void Zajistit_Aplikaci() {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char nazev[] = "test";
  static char* argv[] = {nazev, nullptr};
  static QApplication* aplikace = new QApplication(argc, argv);
  (void)aplikace;
}

// Password in the encoded form of the login files: four digits per character.
inline std::string Zakodovat(const std::string& Heslo, int Posun = 0, int Delitel = 1) {
  std::string v;
  for (unsigned char c : Heslo) {
    std::string g = std::to_string(c * Delitel + Posun);
    v += std::string(4 - g.size(), '0') + g;
  }
  return v;
}

// Sets the file's last change (local time, "YYYY-MM-DD HH:MM").
inline void Nastavit_Cas(const std::filesystem::path& Soubor, const std::string& Kdy) {
  ASSERT_EQ(std::system(("touch -m -d " + Uvozovky(Kdy) + " " + Uvozovky(Soubor.string())).c_str()), 0);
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
