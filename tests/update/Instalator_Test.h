#pragma once
// The installer entry's tests: update directories on one FTP server, "bez" without the
// finishing program (the check fails) and "nova" with a newer file whose signature is
// missing (the installation fails).

#include <gtest/gtest.h>

#include "Servery.h"
#include "update/Instalace_Software_Class.h"

namespace test {

class InstalatorTest : public Sdileny_FTP_Test<InstalatorTest> {
 protected:
  static void SetUpTestSuite() {
    Spustit();
    // Update directories: "bez" lacks the finishing program (the check fails), "nova"
    // offers a newer file whose signature is missing (the installation fails).
    std::filesystem::create_directories(koren_->Cesta() / "bez");
    Zapsat(koren_->Cesta() / "bez" / "aktualizace.ini", "data.ini=2099-01-01\r\n");
    std::filesystem::create_directories(koren_->Cesta() / "nova");
    Zapsat(koren_->Cesta() / "nova" / "aktualizace.ini",
           "data.ini=2099-01-01\r\n" + Radek_Sha256("data.ini", "nova") + "\r\n");
    Zapsat(koren_->Cesta() / "nova" / "data.ini", "nova");
    Zapsat(koren_->Cesta() / "nova" / "aktualizace.dat", "#!/bin/sh\n");
    for (const char* d : {"bez", "nova"}) klic_->Podepsat_Seznam(koren_->Cesta() / d / "aktualizace.ini");
  }
  void SetUp() override {
    Sdileny_FTP_Test::SetUp();
    Nastaveni("Veřejný klíč", klic_->Verejny());
  }
  static T_FTP_Login Zdroj(const std::string& Adresar) {
    return {server_->Host(), kUzivatel, kHeslo, "/" + Adresar + "/"};
  }
  std::string Log() const {
    const std::filesystem::path f = A() / "log" / (Cp1250_Na_Utf8(Jmeno_Pocitace()) + "_ftp.log");
    return std::filesystem::exists(f) ? Precist(f) : std::string();
  }
};

}  // namespace test
