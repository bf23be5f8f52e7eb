#pragma once
// The FTP wrapper's tests: one pyftpdlib server for the suite whose update directory
// holds a few files (one of them beyond 32 bits, one whose SIZE is no number).

#include <gtest/gtest.h>

#include <filesystem>

#include "Servery.h"
#include "update/FTP_Class.h"

namespace test {

class FTPTest : public Sdileny_FTP_Test<FTPTest> {
 protected:
  static void SetUpTestSuite() {
    Spustit({"--divna-velikost", "divna.txt"}, [](const std::filesystem::path& Koren) {
      const std::filesystem::path upd = Koren / "upd";
      std::filesystem::create_directories(upd / "log");
      Zapsat(upd / "a.txt", "0123456789");
      Zapsat(upd / "b.txt", "");
      Zapsat(upd / "divna.txt", "xyz");  // its SIZE reply is no number
      Zapsat(upd / std::filesystem::path(u8"žluťoučký.txt"), "kun");  // UTF-8 on every system
      // Beyond 32 bits, sparse so it costs nothing.
      std::ofstream(upd / "velky.bin").close();
      std::filesystem::resize_file(upd / "velky.bin", 3221225472ull);
    });
  }

  static T_FTP_Login Login(const std::string& Adresar = "/upd/") {
    return {server_->Host(), kUzivatel, kHeslo, Adresar};
  }
  static std::filesystem::path Upd() { return koren_->Cesta() / "upd"; }
};

}  // namespace test
