#pragma once
// What tests of several modules share: a throwaway server of scripts/ (a Linux program,
// reached under Wine through common/Nastroje.h) and a certificate of a CA of its own.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/Nastroje.h"
#include "common/Pomocnik.h"

namespace test {

// A server of scripts/ running for at most three minutes; the port it took is read
// from the file the script writes once it listens.
class Server {
 public:
  Server(const std::string& Skript, std::vector<std::string> Argumenty) {
    const std::filesystem::path port_soubor = dir_ / "port";
    const bool python = Skript.size() > 3 && Skript.substr(Skript.size() - 3) == ".py";
    const std::string program = python ? "/usr/bin/python3" : "/bin/bash";
    std::vector<std::string> argv = {program, Cesta_Pro_Nastroj(std::filesystem::path(TRIVASTO_ZDROJ) /
                                                                "scripts" / Skript)};
    argv.insert(argv.end(), Argumenty.begin(), Argumenty.end());
    argv.insert(argv.end(), {"--port-file", Cesta_Pro_Nastroj(port_soubor), "--doba", "180"});
    pid_ = Spustit_Nastroj(argv);
    // A loaded machine may take a while to start python (and, under Wine, the shell).
    for (int i = 0; i < 3000 && pid_ != 0 && port_ == 0; ++i) {
      std::ifstream f(port_soubor);
      if (!(f >> port_)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    if (port_ == 0) ADD_FAILURE() << "server " << Skript << " did not start";
  }
  ~Server() { Ukoncit_Nastroj(pid_); }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  int Port() const { return port_; }
  std::string Host() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  Docasny_Adresar dir_;
  int64_t pid_ = 0;
  int port_ = 0;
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
