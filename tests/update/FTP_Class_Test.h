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

// A certificate for localhost and 127.0.0.1 issued by a CA of its own, made with the
// openssl tool; the CA's certificate is what the CA file setting names.
struct Certifikat {
  explicit Certifikat(const std::filesystem::path& Adresar)
      : ca(Adresar / "ca.pem"), cert(Adresar / "cert.pem"), klic(Adresar / "key.pem") {
    const std::filesystem::path ca_klic = Adresar / "ca.key", zadost = Adresar / "req.pem";
    auto openssl = [](std::vector<std::string> Argumenty) {
      Argumenty.insert(Argumenty.begin(), "/usr/bin/openssl");
      return Nastroj(Argumenty);
    };
    EXPECT_EQ(openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=Test CA",
                       "-keyout", Cesta_Pro_Nastroj(ca_klic), "-out", Cesta_Pro_Nastroj(ca)}),
              0);
    EXPECT_EQ(openssl({"req", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=localhost", "-addext",
                       "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", Cesta_Pro_Nastroj(klic),
                       "-out", Cesta_Pro_Nastroj(zadost)}),
              0);
    EXPECT_EQ(openssl({"x509", "-req", "-in", Cesta_Pro_Nastroj(zadost), "-CA", Cesta_Pro_Nastroj(ca),
                       "-CAkey", Cesta_Pro_Nastroj(ca_klic), "-set_serial", "1", "-days", "2",
                       "-copy_extensions", "copy", "-out", Cesta_Pro_Nastroj(cert)}),
              0);
  }
  std::filesystem::path ca, cert, klic;
};

}  // namespace test
