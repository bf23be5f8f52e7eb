// The single-instance mark as Linux makes it: an abstract Unix socket, requests to the
// running copy through Qt's event loop, peers that misbehave, and other users.

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "common/Pomocnik.h"

#include "platform/Platforma.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

// Run only as a second copy (the test starts this same program for it): takes the name
// given in TRIVASTO_DRZITEL, says so on standard output and reports every request that
// arrives, until it is killed.
TEST(PomocnyProces, DISABLED_DrziInstanci) {
  const char* promenna = std::getenv("TRIVASTO_DRZITEL");
  ASSERT_NE(promenna, nullptr);
  const std::string jmeno = Utf8_Na_Cp1250(promenna);
  int argc = 1;
  char nazev[] = "drzitel";
  char* argv[] = {nazev, nullptr};
  QCoreApplication aplikace(argc, argv);
  Aplikace_Nastavit_Obsluhu([](const std::string& Trida, const std::string& Titulek) {
    std::printf("@@ POZADAVEK %s|%s\n", Trida.c_str(), Titulek.c_str());
    std::fflush(stdout);
  });
  std::printf(Aplikace_Uz_Bezi(jmeno, "", "") ? "@@ OBSAZENO\n" : "@@ DRZI\n");
  std::fflush(stdout);
  aplikace.exec();
}

std::string Jedinecne(const std::string& Zaklad) {
  return Zaklad + "_" + std::to_string(getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

class Instance : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static int argc = 1;
    static char nazev[] = "test";
    static char* argv[] = {nazev, nullptr};
    aplikace = new QCoreApplication(argc, argv);
  }
  static void TearDownTestSuite() {
    delete aplikace;
    aplikace = nullptr;
  }
  void TearDown() override {
    // Requests still on their way are read and dropped here, not by the next test.
    Aplikace_Nastavit_Obsluhu(nullptr);
    Obslouzit_Udalosti(200);
    for (auto& p : drzitele) {
      p->kill();
      p->waitForFinished(20000);
    }
  }

  // A second copy of this program that holds Jmeno (or finds it taken); Jako_Nobody runs
  // it as the user nobody.
  QProcess* Spustit_Drzitele(const std::string& Jmeno, const char* Ocekavany_Stav,
                             bool Jako_Nobody = false) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TRIVASTO_DRZITEL", QString::fromStdString(Cp1250_Na_Utf8(Jmeno)));
    p->setProcessEnvironment(env);
    if (Jako_Nobody) {
      p->setChildProcessModifier([] {
        if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) _exit(127);
      });
    }
    // Another user runs a copy of this program from a folder anyone may enter: the build
    // tree may lie under one that only its owner can.
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe");
    if (Jako_Nobody) {
      if (!kopie_) {
        kopie_ = std::make_unique<test::Docasny_Adresar>();
        std::filesystem::permissions(kopie_->Cesta(), std::filesystem::perms::owner_all |
                                                          std::filesystem::perms::group_read |
                                                          std::filesystem::perms::group_exec |
                                                          std::filesystem::perms::others_read |
                                                          std::filesystem::perms::others_exec);
        std::filesystem::copy_file(program, *kopie_ / "instance_test");
      }
      program = *kopie_ / "instance_test";
    }
    p->start(QString::fromStdString(program.string()),
             {"--gtest_filter=PomocnyProces.DISABLED_DrziInstanci",
              "--gtest_also_run_disabled_tests"});
    EXPECT_TRUE(p->waitForStarted(20000));
    EXPECT_EQ(Radek(*p), Ocekavany_Stav);
    drzitele.push_back(std::move(p));
    return drzitele.back().get();
  }
  std::unique_ptr<test::Docasny_Adresar> kopie_;  // this program, for another user

  // The next report of the copy (its lines marked "@@ "); the limit only ends a broken test.
  static std::string Radek(QProcess& p) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 20000) {
      if (!p.canReadLine()) {
        p.waitForReadyRead(100);
        continue;
      }
      const QByteArray r = p.readLine();
      if (r.startsWith("@@ ")) return r.mid(3).chopped(1).toStdString();
    }
    return {};
  }

  static void Obslouzit_Udalosti(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // Runs the event loop until N requests came in or the limit ends a broken test.
  void Cekat_Na(size_t N) {
    QElapsedTimer t;
    t.start();
    while (prijate.size() < N && t.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  }
  void Prijimat() {
    Aplikace_Nastavit_Obsluhu([this](const std::string& Trida, const std::string& Titulek) {
      prijate.push_back(Trida + "|" + Titulek);
    });
  }

  static QCoreApplication* aplikace;
  std::vector<std::unique_ptr<QProcess>> drzitele;
  std::vector<std::string> prijate;
};
QCoreApplication* Instance::aplikace = nullptr;

TEST_F(Instance, SecondCopyFindsTheNameTakenAndTheHolderHearsIt) {
  const std::string jmeno = Jedinecne(Utf8_Na_Cp1250("TRIVASTO_HLIDAC.EXE_záloha"));
  QProcess* drzitel = Spustit_Drzitele(jmeno, "DRZI");
  const std::string titulek = Utf8_Na_Cp1250("Hlídač: záloha \"1\"");
  EXPECT_TRUE(Aplikace_Uz_Bezi(jmeno, "TForm1", titulek));
  EXPECT_EQ(Radek(*drzitel), "POZADAVEK TForm1|" + titulek);
  // Another name is free meanwhile.
  EXPECT_FALSE(Aplikace_Uz_Bezi(jmeno + "_jiny", "TForm1", titulek));
}

TEST_F(Instance, NameIsFreeAgainAfterTheHolderIsKilled) {
  const std::string jmeno = Jedinecne("TRIVASTO_HLIDAC.EXE_ZALOHA");
  QProcess* drzitel = Spustit_Drzitele(jmeno, "DRZI");
  drzitel->kill();  // SIGKILL: no chance to clean up
  ASSERT_TRUE(drzitel->waitForFinished(20000));
  EXPECT_FALSE(Aplikace_Uz_Bezi(jmeno, "TForm1", "x"));
  EXPECT_TRUE(Aplikace_Uz_Bezi(jmeno, "TForm1", "x"));  // now this process holds it
  Spustit_Drzitele(jmeno, "OBSAZENO");
}

TEST_F(Instance, SecondCallInOneProcessIsTakenAndReachesOwnHandler) {
  const std::string jmeno = Jedinecne("stejny");
  Prijimat();
  EXPECT_FALSE(Aplikace_Uz_Bezi(jmeno, "TForm1", "Okno"));
  EXPECT_TRUE(Aplikace_Uz_Bezi(jmeno, "TForm1", "Okno"));
  EXPECT_TRUE(Aplikace_Uz_Bezi(jmeno, "", ""));  // nothing asked for: nothing sent
  Cekat_Na(1);
  Obslouzit_Udalosti(200);
  EXPECT_EQ(prijate, std::vector<std::string>{"TForm1|Okno"});
}

TEST_F(Instance, RequestWithoutHandlerIsDropped) {
  const std::string jmeno = Jedinecne("bez_obsluhy");
  ASSERT_FALSE(Aplikace_Uz_Bezi(jmeno, "", ""));
  Aplikace_Nastavit_Obsluhu(nullptr);
  EXPECT_TRUE(Aplikace_Uz_Bezi(jmeno, "TForm1", "prvni"));
  Obslouzit_Udalosti(300);
  Prijimat();
  EXPECT_TRUE(Aplikace_Uz_Bezi(jmeno, "TForm1", "druhy"));
  Cekat_Na(1);
  EXPECT_EQ(prijate, std::vector<std::string>{"TForm1|druhy"});
}

// A peer that speaks to the holder's socket directly.
int Pripojit(const std::string& Jmeno) {
  const std::string adresa = platforma::Adresa_Instance(Jmeno);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, adresa.data(), adresa.size());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a),
                    static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + adresa.size())),
            0);
  return fd;
}

TEST_F(Instance, SilentOversizedAndMalformedPeersDoNotStopTheHolder) {
  const std::string jmeno = Jedinecne("odolny");
  Prijimat();
  ASSERT_FALSE(Aplikace_Uz_Bezi(jmeno, "", ""));
  const int mlcici = Pripojit(jmeno);  // connects and never says anything
  const int dlouhy = Pripojit(jmeno);
  const std::string moc(platforma::Max_Zprava_Instance + 100, 'x');
  const std::string zacatek = std::string("TRIVASTO-OKNO", 14) + "T" + '\0';
  ASSERT_EQ(send(dlouhy, zacatek.data(), zacatek.size(), 0), static_cast<ssize_t>(zacatek.size()));
  ASSERT_EQ(send(dlouhy, moc.data(), moc.size(), 0), static_cast<ssize_t>(moc.size()));
  ASSERT_EQ(send(dlouhy, "\0", 1, 0), 1);
  close(dlouhy);
  const int spatny = Pripojit(jmeno);
  ASSERT_EQ(send(spatny, "nesmysl\0a\0", 10, 0), 10);
  close(spatny);
  // A request of a real copy still gets through while the silent peer waits.
  EXPECT_TRUE(Aplikace_Uz_Bezi(jmeno, "TForm1", "skutecny"));
  Cekat_Na(1);
  Obslouzit_Udalosti(300);
  EXPECT_EQ(prijate, std::vector<std::string>{"TForm1|skutecny"});
  // The silent peer is dropped after a while: it reads the end of the connection.
  char c;
  EXPECT_EQ(recv(mlcici, &c, 1, MSG_DONTWAIT), -1);
  QElapsedTimer t;
  t.start();
  while (t.elapsed() < 20000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    if (recv(mlcici, &c, 1, MSG_DONTWAIT) == 0) break;
  }
  EXPECT_EQ(recv(mlcici, &c, 1, MSG_DONTWAIT), 0);
  close(mlcici);
}

TEST_F(Instance, TooLongRequestIsNotSent) {
  const std::string jmeno = Jedinecne("dlouhy");
  Prijimat();
  ASSERT_FALSE(Aplikace_Uz_Bezi(jmeno, "", ""));
  // Still taken, but the request does not fit and is not sent.
  EXPECT_TRUE(Aplikace_Uz_Bezi(jmeno, "TForm1", std::string(platforma::Max_Zprava_Instance, 'x')));
  EXPECT_TRUE(Aplikace_Uz_Bezi(jmeno, "TForm1", "kratky"));
  Cekat_Na(1);
  EXPECT_EQ(prijate, std::vector<std::string>{"TForm1|kratky"});
}

// The environment variable for the life of the object; nullopt: unset.
class Promenna {
 public:
  Promenna(const char* Jmeno, std::optional<std::string> Hodnota) : jmeno_(Jmeno) {
    if (const char* h = std::getenv(Jmeno)) puvodni_ = h;
    if (Hodnota)
      setenv(Jmeno, Hodnota->c_str(), 1);
    else
      unsetenv(Jmeno);
  }
  ~Promenna() {
    if (puvodni_)
      setenv(jmeno_, puvodni_->c_str(), 1);
    else
      unsetenv(jmeno_);
  }

 private:
  const char* jmeno_;
  std::optional<std::string> puvodni_;
};

namespace fs = std::filesystem;

TEST_F(Instance, AnotherUserNeitherTakesTheNameFirstNorPlantsTheFolder) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to act as a second user";
  test::Docasny_Adresar temp;  // a shared temporary folder, as /tmp is
  fs::permissions(temp.Cesta(), fs::perms::all | fs::perms::sticky_bit);
  const Promenna tmpdir("TMPDIR", temp.Text());
  const Promenna runtime("XDG_RUNTIME_DIR", std::nullopt);

  // nobody holds the same name first, in a folder of his own: ours stays free.
  const std::string jmeno = Jedinecne("TRIVASTO_HLIDAC.EXE_CIZI");
  Spustit_Drzitele(jmeno, "DRZI", true);
  EXPECT_FALSE(Aplikace_Uz_Bezi(jmeno, "TForm1", "x"));
  EXPECT_TRUE(Aplikace_Uz_Bezi(jmeno, "TForm1", "x"));
  // Our folder admits nobody else.
  const fs::path nase = temp / ("trivasto-" + std::to_string(geteuid()));
  struct stat st {};
  ASSERT_EQ(lstat(nase.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // The folder planted before us by another user, or left open to all, or a link: never
  // used. Without a runtime folder no mark is held; with one, the mark moves there.
  const fs::path jiny = temp / "jinde";
  fs::create_directory(jiny);
  fs::permissions(jiny, fs::perms::owner_all);
  const std::function<void(const fs::path&)> Podvrhy[] = {
      [](const fs::path& f) {
        fs::create_directory(f);
        fs::permissions(f, fs::perms::owner_all);
        ASSERT_EQ(chown(f.c_str(), 65534, 65534), 0);
      },
      [](const fs::path& f) {
        fs::create_directory(f);
        fs::permissions(f, fs::perms::all);
      },
      [&jiny](const fs::path& f) { fs::create_directory_symlink(jiny, f); },
  };
  int pripad = 0;
  for (const auto& Podvrh : Podvrhy) {
    SCOPED_TRACE(pripad);
    test::Docasny_Adresar sdilena;
    fs::permissions(sdilena.Cesta(), fs::perms::all | fs::perms::sticky_bit);
    const Promenna jina_temp("TMPDIR", sdilena.Text());
    const fs::path podvrzena = sdilena / ("trivasto-" + std::to_string(geteuid()));
    ASSERT_NO_FATAL_FAILURE(Podvrh(podvrzena));
    const std::string nazev = jmeno + "_" + std::to_string(pripad++);
    EXPECT_FALSE(Aplikace_Uz_Bezi(nazev, "", ""));
    EXPECT_FALSE(Aplikace_Uz_Bezi(nazev, "", ""));  // no mark held
    EXPECT_TRUE(fs::is_empty(podvrzena));
    EXPECT_TRUE(fs::is_empty(jiny));

    test::Docasny_Adresar beh;
    fs::permissions(beh.Cesta(), fs::perms::owner_all);
    const Promenna runtime_uzivatele("XDG_RUNTIME_DIR", beh.Text());
    EXPECT_FALSE(Aplikace_Uz_Bezi(nazev, "", ""));
    EXPECT_TRUE(Aplikace_Uz_Bezi(nazev, "", ""));
    EXPECT_FALSE(fs::is_empty(beh / "trivasto"));
    EXPECT_TRUE(fs::is_empty(podvrzena));
  }
}

}  // namespace
