// The built program started as a real process with a wrong command line.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/Pomocnik.h"
#include "common/Qt_Aplikace.h"

namespace {

namespace fs = std::filesystem;

struct Beh {
  QStringList parametry;
  const char* zprava;  // UTF-8, as it must stand on standard error
  bool bez_nastaveni;  // neither QT_QPA_PLATFORM nor DISPLAY: the program finds its way
  const char* bajty = nullptr;  // the one parameter as raw bytes (printf format)
  std::unique_ptr<test::Docasny_Adresar> adresar = std::make_unique<test::Docasny_Adresar>();
  std::unique_ptr<QProcess> proces = std::make_unique<QProcess>();
  qint64 trvani_ms = -1;
};

std::vector<std::string> Obsah(const fs::path& Adresar) {
  std::vector<std::string> jmena;
  for (const auto& polozka : fs::recursive_directory_iterator(Adresar))
    jmena.push_back(fs::relative(polozka.path(), Adresar).string());
  return jmena;
}

TEST(Prikazovy_radek, WrongCommandLineShowsTheErrorFiveSecondsAndCreatesNothing) {
  test::Qt_Aplikace();
  const char* bez = "Chyba: Program musí být spuštěn s parametrem...";
  const char* dva = "Chyba: Program musí být spuštěn pouze s jedním parametrem...";
  std::vector<Beh> behy;
  behy.push_back({{}, bez, true});
  behy.push_back({{"DATA", "DATA2"}, dva, false});
  behy.push_back({{"a/b", "c"}, dva, false});
  behy.push_back({{"a\\b"}, bez, false});
  behy.push_back({{"a/b"}, bez, false});
  behy.push_back({{"c:x"}, bez, false});
  behy.push_back({{""}, bez, false});
  // Bytes that are no clean UTF-8 or that hold a line break: an overlong '/' would lead
  // the logs out of the program folder, an overlong NUL would cut their path.
  behy.push_back({{}, bez, false, "..\\300\\257..\\300\\257..\\300\\257X"});
  behy.push_back({{}, bez, false, "a\\300\\200b"});
  behy.push_back({{}, bez, false, "a\\r\\nb"});

  // All at once: each waits its five seconds side by side with the others.
  QElapsedTimer hodiny;
  hodiny.start();
  int bezi = 0;
  QEventLoop smycka;
  for (Beh& b : behy) {
    const fs::path program = b.adresar->Cesta() / "Trivasto_hlidac.exe";
    fs::copy_file(fs::path(TRIVASTO_BIN) / "Trivasto_hlidac.exe", program);
    QProcessEnvironment prostredi = QProcessEnvironment::systemEnvironment();
    if (b.bez_nastaveni) {
      prostredi.remove("QT_QPA_PLATFORM");
      prostredi.remove("DISPLAY");
      prostredi.remove("WAYLAND_DISPLAY");
    }
    b.proces->setProcessEnvironment(prostredi);
    b.proces->setWorkingDirectory(QString::fromStdString(b.adresar->Text()));
    QObject::connect(b.proces.get(), &QProcess::finished, &smycka, [&b, &bezi, &hodiny, &smycka] {
      b.trvani_ms = hodiny.elapsed();
      if (--bezi == 0) smycka.quit();
    });
    if (b.bajty) {
      // QProcess passes only valid text; the shell makes the bytes for the program.
      b.parametry = {"-c", "exec \"$0\" \"$(printf \"$1\")\"",
                     QString::fromStdString(program.string()), b.bajty};
      b.proces->start("/bin/sh", b.parametry);
    } else {
      b.proces->start(QString::fromStdString(program.string()), b.parametry);
    }
    ASSERT_TRUE(b.proces->waitForStarted(10000));
    ++bezi;
  }
  QTimer::singleShot(60000, &smycka, &QEventLoop::quit);  // a program that hangs fails here
  smycka.exec();

  for (Beh& b : behy) {
    SCOPED_TRACE(b.parametry.join(' ').toStdString());
    ASSERT_EQ(b.proces->state(), QProcess::NotRunning);
    EXPECT_EQ(b.proces->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(b.proces->exitCode(), 2);  // wrong arguments
    EXPECT_GE(b.trvani_ms, 5000);
    const std::string chyby = b.proces->readAllStandardError().toStdString();
    EXPECT_NE(chyby.find(b.zprava), std::string::npos) << chyby;
    EXPECT_EQ(Obsah(b.adresar->Cesta()), std::vector<std::string>{"Trivasto_hlidac.exe"});
  }
}

}  // namespace
