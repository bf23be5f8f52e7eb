#pragma once
// The installation tests' fixture: one FTP server for the suite, a fresh update
// directory on it for each test, the publisher's key and a stranger's.

#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "Servery.h"
#include "update/Aktualizace_Software_Class.h"

namespace test {

class InstalaceTest : public Sdileny_FTP_Test<InstalaceTest> {
 protected:
  static void SetUpTestSuite() {
    Spustit();
    cizi_ = new Klic();
  }
  static void TearDownTestSuite() {
    delete cizi_;
    Sdileny_FTP_Test::TearDownTestSuite();
  }
  void SetUp() override {
    Sdileny_FTP_Test::SetUp();
    Nastaveni("Veřejný klíč", klic_->Verejny());
    Nova_Aktualizace();
  }
  // A fresh, empty update directory on the server.
  void Nova_Aktualizace() {
    d_ = koren_->Cesta() / ("u" + std::to_string(++pocitadlo_));
    std::filesystem::create_directories(d_ / "log");
    seznam_.clear();
  }

  // Puts a signed file into the update directory and names it in the server list, with
  // its date and its SHA-256.
  void Na_Server(const std::string& Nazev, const std::string& Obsah, const Klic* K = nullptr) {
    Zapsat(d_ / Nazev, Obsah);
    (K != nullptr ? K : klic_)->Podepsat(d_ / Nazev);
    seznam_ += Nazev + "=2099-01-01\r\n" + Radek_Sha256(Nazev, Obsah) + "\r\n";
    Zapsat(d_ / "aktualizace.ini", seznam_);
    klic_->Podepsat_Seznam(d_ / "aktualizace.ini");
  }
  T_FTP_Login Login(const Server* S = nullptr) const {
    return {(S != nullptr ? S : server_)->Host(), kUzivatel, kHeslo, "/" + d_.filename().string() + "/"};
  }

  // Every file of the application directory but the update's own records.
  std::map<std::string, std::string> Obsah_A() const {
    std::map<std::string, std::string> m;
    for (auto it = std::filesystem::recursive_directory_iterator(A()); it != std::filesystem::recursive_directory_iterator(); ++it) {
      const std::string rel = std::filesystem::relative(it->path(), A()).string();
      if (rel.rfind("log", 0) == 0 || rel == "aktualizace.ini") continue;
      m[rel] = it->is_regular_file() ? Precist(it->path()) : std::string("<dir>");
    }
    return m;
  }
  // The update log, with the path of the private download folder (a fresh name in the
  // temporary directory each run) written as "@".
  std::string Log() const {
    const std::string log = Precist(A() / "log" / (Cp1250_Na_Utf8(Jmeno_Pocitace()) + "_ftp.log"));
    return std::regex_replace(log, std::regex("[^ (]*[/\\\\]\\.aktualizace_[0-9A-Za-z]+"), "@");
  }
  bool Spustitelny(const std::filesystem::path& f) const {
    return (std::filesystem::status(f).permissions() & std::filesystem::perms::owner_exec) != std::filesystem::perms::none;
  }
  std::string Cekat_Na_Spusteni() const {
    for (int i = 0; i < 500; ++i) {
      if (std::filesystem::exists(A() / "spusteno.txt") && !Precist(A() / "spusteno.txt").empty())
        return Precist(A() / "spusteno.txt");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
  }
  std::string Dnes() const { return Datum_RRRR_MM_DD(Ted()); }

  static inline Klic* cizi_ = nullptr;
  static inline int pocitadlo_ = 0;
  std::filesystem::path d_;
  std::string seznam_;
};

}  // namespace test
