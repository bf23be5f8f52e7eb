// The development environment is found by the exact title of a top-level window of
// the desktop.

#include <windows.h>

#include <gtest/gtest.h>

#include "tests/util/Titulky_Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

// A window of this test, never shown (hidden windows count as well); destroyed at the end.
class Okno {
 public:
  Okno(const wchar_t* Titulek, HWND Rodic)
      : h(CreateWindowExW(0, L"STATIC", Titulek, Rodic ? WS_CHILD : WS_OVERLAPPED, 0, 0, 100,
                          100, Rodic, nullptr, GetModuleHandleW(nullptr), nullptr)) {}
  ~Okno() {
    if (h) DestroyWindow(h);
  }
  Okno(const Okno&) = delete;
  Okno& operator=(const Okno&) = delete;
  const HWND h;
};

TEST(Vyvojove_Prostredi, FoundByTheExactTitleOfATopLevelWindow) {
  {
    Okno okno(L"Vývojové prostředí - projekt", nullptr);
    ASSERT_NE(okno.h, nullptr);
    test::Zkontrolovat_Presny_Titulek();

    // A window inside another is not a top-level window.
    Okno vnitrni(L"IDE v rámu", okno.h);
    ASSERT_NE(vnitrni.h, nullptr);
    Vyvojove_Prostredi_Titulek = Utf8_Na_Cp1250("IDE v rámu");
    EXPECT_FALSE(Bezi_Vyvojove_Prostredi());
  }
  // The window is gone.
  test::Zkontrolovat_Zavrene_Okno();
}

}  // namespace
