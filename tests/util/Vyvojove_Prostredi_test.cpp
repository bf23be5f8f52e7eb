#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/util/Titulky_Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

// A real X server of its own (Xvfb) for the tests that need a display.
class Displej : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    int roura[2];
    ASSERT_EQ(pipe(roura), 0);
    server = fork();
    ASSERT_GE(server, 0);
    if (server == 0) {
      // The server ends with this test program, even when the program crashes.
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      dup2(roura[1], 3);
      const int nic = open("/dev/null", O_RDWR);
      dup2(nic, 0);
      dup2(nic, 1);
      dup2(nic, 2);
      execlp("Xvfb", "Xvfb", "-displayfd", "3", "-nolisten", "tcp", "-noreset",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    close(roura[1]);
    // The server writes its display number once it accepts clients.
    std::string cislo;
    pollfd p{roura[0], POLLIN, 0};
    char c;
    while (poll(&p, 1, 20000) > 0 && read(roura[0], &c, 1) == 1 && c != '\n') cislo += c;
    close(roura[0]);
    ASSERT_FALSE(cislo.empty()) << "Xvfb did not start";
    displej = ":" + cislo;
  }
  static void TearDownTestSuite() {
    if (server > 0) {
      kill(server, SIGTERM);
      waitpid(server, nullptr, 0);
    }
  }
  void SetUp() override {
    const char* d = std::getenv("DISPLAY");
    puvodni = d ? d : "";
    mel_displej = d != nullptr;
    setenv("DISPLAY", displej.c_str(), 1);
  }
  void TearDown() override {
    if (mel_displej)
      setenv("DISPLAY", puvodni.c_str(), 1);
    else
      unsetenv("DISPLAY");
    Vyvojove_Prostredi_Titulek.clear();
  }

  static pid_t server;
  static std::string displej;
  std::string puvodni;
  bool mel_displej = false;
};
pid_t Displej::server = 0;
std::string Displej::displej;

// One top-level window of this test, its title set the way a toolkit sets it.
struct TOkno {
  TOkno(const std::string& Utf8_Titulek, const std::string& Latin1_Titulek) {
    c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
      ADD_FAILURE() << "no connection to the test display";
      return;
    }
    xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, s->root, 0, 0, 100, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, 0, nullptr);
    if (!Utf8_Titulek.empty()) {
      const xcb_atom_t jmeno = Atom("_NET_WM_NAME"), utf8 = Atom("UTF8_STRING");
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, jmeno, utf8, 8,
                          static_cast<uint32_t>(Utf8_Titulek.size()), Utf8_Titulek.data());
    }
    if (!Latin1_Titulek.empty())
      xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                          static_cast<uint32_t>(Latin1_Titulek.size()), Latin1_Titulek.data());
    xcb_map_window(c, w);
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // all done
  }
  // The server destroys the window with the connection.
  ~TOkno() { xcb_disconnect(c); }
  bool Pripojeno() const { return !xcb_connection_has_error(c); }
  xcb_atom_t Atom(const char* n) {
    auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, strlen(n), n), nullptr);
    const xcb_atom_t a = r->atom;
    free(r);
    return a;
  }
  xcb_connection_t* c;
  xcb_window_t w;
};

TEST_F(Displej, FindsAWindowByItsExactTitle) {
  {
    TOkno okno(test::kTitulek_Prostredi, "");
    test::Zkontrolovat_Presny_Titulek();
  }
  // The window is gone with its client.
  test::Zkontrolovat_Zavrene_Okno();
}

TEST_F(Displej, ReadsLatin1WindowNames) {
  TOkno okno("", "Caf\xE9 IDE");  // only WM_NAME, in Latin-1
  Vyvojove_Prostredi_Titulek = Utf8_Na_Cp1250("Café IDE");
  EXPECT_TRUE(Bezi_Vyvojove_Prostredi());
}

TEST_F(Displej, FindsClientWindowsInsideWindowManagerFrames) {
  // What a reparenting window manager does: the client window sits in a frame of its
  // own, and the root lists the clients in _NET_CLIENT_LIST.
  TOkno ram("", "");
  ASSERT_TRUE(ram.Pripojeno());
  xcb_connection_t* c = ram.c;
  xcb_screen_t* s = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const xcb_window_t klient = xcb_generate_id(c);
  xcb_create_window(c, XCB_COPY_FROM_PARENT, klient, ram.w, 0, 0, 50, 50, 0,
                    XCB_WINDOW_CLASS_INPUT_OUTPUT, s->root_visual, 0, nullptr);
  const std::string titulek = "IDE v r\xE1mu";
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, klient, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      static_cast<uint32_t>(titulek.size()), titulek.data());
  Vyvojove_Prostredi_Titulek = Utf8_Na_Cp1250("IDE v rámu");
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  EXPECT_FALSE(Bezi_Vyvojove_Prostredi());  // not a top-level window by itself
  xcb_change_property(c, XCB_PROP_MODE_REPLACE, s->root, ram.Atom("_NET_CLIENT_LIST"),
                      XCB_ATOM_WINDOW, 32, 1, &klient);
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  EXPECT_TRUE(Bezi_Vyvojove_Prostredi());
  xcb_delete_property(c, s->root, ram.Atom("_NET_CLIENT_LIST"));
  free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

TEST_F(Displej, DisplayThatNeverAnswersIsGivenUp) {
  // Accepts the connection and says nothing, as a stopped X server would.
  const int posluchac = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(posluchac, 0);
  const std::string cislo = std::to_string(5000 + getpid() % 4000);
  const std::string nazev = "/tmp/.X11-unix/X" + cislo;
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  memcpy(a.sun_path + 1, nazev.data(), nazev.size());  // the abstract name xcb tries first
  ASSERT_EQ(bind(posluchac, reinterpret_cast<sockaddr*>(&a),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + nazev.size())),
            0);
  ASSERT_EQ(listen(posluchac, 4), 0);
  setenv("DISPLAY", (":" + cislo).c_str(), 1);
  Vyvojove_Prostredi_Titulek = "IDE";
  EXPECT_FALSE(Bezi_Vyvojove_Prostredi());
  close(posluchac);
}

TEST_F(Displej, NoDisplayMeansNotRunning) {
  Vyvojove_Prostredi_Titulek = "IDE";
  unsetenv("DISPLAY");
  EXPECT_FALSE(Bezi_Vyvojove_Prostredi());
  setenv("DISPLAY", ":4711", 1);  // nobody listens there
  EXPECT_FALSE(Bezi_Vyvojove_Prostredi());
}

}  // namespace
