// Titles of the top-level windows of an X11 display.

#include "platform/Platforma.h"

#include <xcb/xcb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "util/Text.h"

namespace platforma {

namespace {

// A display that accepts the connection and then never answers would hold the
// caller for ever; the query runs on a thread of its own and is given up after this.
constexpr auto kLimit_Dotazu = std::chrono::seconds(3);
constexpr uint32_t kMax_Titulek_Slov = 1024;  // titles up to 4 KiB

xcb_atom_t Atom(xcb_connection_t* c, const char* Jmeno) {
  xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(
      c, xcb_intern_atom(c, 1, static_cast<uint16_t>(std::strlen(Jmeno)), Jmeno), nullptr);
  const xcb_atom_t a = r ? r->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(r);
  return a;
}

// Latin-1 (the type STRING of X11 titles) to UTF-8.
std::string Latin1_Na_Utf8(const std::string& Text) {
  std::string u;
  for (const unsigned char c : Text) {
    if (c < 0x80) {
      u += static_cast<char>(c);
    } else {
      u += static_cast<char>(0xC0 | (c >> 6));
      u += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return u;
}

std::vector<std::string> Dotaz_Titulku() {
  std::vector<std::string> titulky;
  if (!std::getenv("DISPLAY")) return titulky;  // no display to ask
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (!c || xcb_connection_has_error(c)) {
    if (c) xcb_disconnect(c);
    return titulky;
  }
  const xcb_atom_t seznam_klientu = Atom(c, "_NET_CLIENT_LIST");
  const xcb_atom_t net_wm_name = Atom(c, "_NET_WM_NAME");
  const xcb_atom_t utf8 = Atom(c, "UTF8_STRING");

  // Top-level windows: the children of every root, and the client windows a window
  // manager lists (under a reparenting manager they sit inside its frames).
  std::set<xcb_window_t> okna;
  for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it)) {
    const xcb_window_t koren = it.data->root;
    if (auto* strom = xcb_query_tree_reply(c, xcb_query_tree(c, koren), nullptr)) {
      const xcb_window_t* deti = xcb_query_tree_children(strom);
      okna.insert(deti, deti + xcb_query_tree_children_length(strom));
      std::free(strom);
    }
    if (seznam_klientu != XCB_ATOM_NONE) {
      auto* r = xcb_get_property_reply(
          c, xcb_get_property(c, 0, koren, seznam_klientu, XCB_ATOM_WINDOW, 0, 65536), nullptr);
      if (r && r->format == 32) {
        const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(r));
        okna.insert(w, w + xcb_get_property_value_length(r) / 4);
      }
      std::free(r);
    }
  }

  // All requests first, then the answers: one round trip for all windows.
  struct TDotaz {
    xcb_get_property_cookie_t net, wm;
  };
  std::vector<TDotaz> dotazy;
  dotazy.reserve(okna.size());
  for (const xcb_window_t w : okna) {
    TDotaz d{};
    if (net_wm_name != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
      d.net = xcb_get_property(c, 0, w, net_wm_name, utf8, 0, kMax_Titulek_Slov);
    d.wm = xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0,
                            kMax_Titulek_Slov);
    dotazy.push_back(d);
  }
  for (const TDotaz& d : dotazy) {
    if (d.net.sequence) {
      if (auto* r = xcb_get_property_reply(c, d.net, nullptr)) {
        if (r->format == 8 && r->type == utf8)
          titulky.push_back(Utf8_Na_Cp1250(std::string(
              static_cast<const char*>(xcb_get_property_value(r)),
              static_cast<size_t>(xcb_get_property_value_length(r)))));
        std::free(r);
      }
    }
    if (auto* r = xcb_get_property_reply(c, d.wm, nullptr)) {
      if (r->format == 8 && r->type != XCB_ATOM_NONE) {
        const std::string t(static_cast<const char*>(xcb_get_property_value(r)),
                            static_cast<size_t>(xcb_get_property_value_length(r)));
        // WM_NAME is Latin-1 unless a client wrote UTF-8 and said so.
        titulky.push_back(Utf8_Na_Cp1250(r->type == utf8 ? t : Latin1_Na_Utf8(t)));
      }
      std::free(r);
    }
  }
  xcb_disconnect(c);
  return titulky;
}

}  // namespace

std::vector<std::string> Titulky_Oken() {
  struct TStav {
    std::mutex m;
    std::condition_variable cv;
    bool hotovo = false;
    std::vector<std::string> titulky;
  };
  auto stav = std::make_shared<TStav>();
  try {
    std::thread([stav] {
      std::vector<std::string> t = Dotaz_Titulku();
      std::lock_guard<std::mutex> zamek(stav->m);
      stav->titulky = std::move(t);
      stav->hotovo = true;
      stav->cv.notify_all();
    }).detach();
  } catch (...) {
    return {};  // no thread to be had: no display is asked
  }
  std::unique_lock<std::mutex> zamek(stav->m);
  // When the time-out expires the display counts as unreachable; the thread ends
  // whenever the display answers or the process ends.
  if (!stav->cv.wait_for(zamek, kLimit_Dotazu, [&] { return stav->hotovo; })) return {};
  return std::move(stav->titulky);
}

}  // namespace platforma
