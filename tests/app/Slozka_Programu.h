#pragma once
// The built watchdog in a program folder of a test's own: its executable, a Trivasto.ini
// and Trivasto.dat that open the test's control database (tables loaded), and watchdogs
// started as real processes on the offscreen platform, killed at the end if still running.

#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Hlidac_Ocekavani.h"
#include "common/Pomocnik.h"
#include "common/Qt_Aplikace.h"
#include "sql/SQL_Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace test {

class Slozka_Programu : public Databazovy_Test {
 protected:
  void SetUp() override {
    Qt_Aplikace();
    ASSERT_NO_FATAL_FAILURE(Databazovy_Test::SetUp());
    ASSERT_NO_FATAL_FAILURE(Nacist_Schema(Databaze));
    Pc = Velka_Pismena(Jmeno_Pocitace());
    std::filesystem::copy_file(std::filesystem::path(TRIVASTO_BIN) / "Trivasto_hlidac.exe",
                               Adresar / "Trivasto_hlidac.exe");
    Zapsat_Ini(1);
    Zapsat_Heslo(Adresar / "Trivasto.dat", kHeslo);
  }

  void TearDown() override {
    for (auto& P : Hlidaci) {
      P->kill();
      P->waitForFinished(5000);
    }
    Databazovy_Test::TearDown();
  }

  // Trivasto.ini with the test database and the inactivity limit in minutes.
  void Zapsat_Ini(int Limit) {
    Zapsat(Adresar / "Trivasto.ini", hlidac::Ini_Pred_Behem(Pc, Databaze, Limit));
  }

  // A watchdog for the job; V_Potomkovi runs in the child before the program starts (its
  // standard streams are set up by then), Upravit changes the environment it gets.
  QProcess& Spustit_Hlidace(const QString& Zaloha, std::function<void()> V_Potomkovi = {},
                            std::function<void(QProcessEnvironment&)> Upravit = {},
                            const std::string& Program = "Trivasto_hlidac.exe") {
    Hlidaci.push_back(std::make_unique<QProcess>());
    QProcess& P = *Hlidaci.back();
    QProcessEnvironment Prostredi = QProcessEnvironment::systemEnvironment();
    Prostredi.insert("QT_QPA_PLATFORM", "offscreen");
    if (Upravit) Upravit(Prostredi);
    P.setProcessEnvironment(Prostredi);
    if (V_Potomkovi) P.setChildProcessModifier(V_Potomkovi);
    P.start(QString::fromStdString((Adresar / Program).string()), {Zaloha});
    EXPECT_TRUE(P.waitForStarted(5000));
    return P;
  }

  // The job's log file (Druh "_OK.log" or "_ERRORS.log"); the job name in UTF-8.
  std::filesystem::path Log_Soubor(const std::string& Zaloha_Utf8, const char* Druh) const {
    return Adresar / "Log" / Cp1250_Na_Utf8(Pc) / "TRIVASTO_HLIDAC.EXE" / (Zaloha_Utf8 + Druh);
  }

  Docasny_Adresar Adresar_;
  const std::filesystem::path& Adresar = Adresar_.Cesta();
  std::string Pc;  // this computer's name, cp1250
  std::vector<std::unique_ptr<QProcess>> Hlidaci;
};

}  // namespace test
