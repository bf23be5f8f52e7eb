/*
 * Provides the fixture for the update log's cases. SetUp pins the time and the temporary folder,
 * so that Hlavicka can predict a header to the byte, and Json puts a document behind a local
 * server and points the application's setting at it. The caller owns the returned server and has
 * to keep it while lookups are made.
 */
#pragma once
// The update log's tests: a fixed clock, a folder of their own for temporary files, and
// the /json server of the IP-information lookup.

#include <gtest/gtest.h>

#include <memory>

#include "Servery.h"
#include "common/Proces.h"
#include "update/Aktualizace_Software_Class.h"
#include "util/Datum.h"

namespace test {

inline TDatumCas Ted_Testu() { return Kodovat_DatumCas(2024, 3, 7, 9, 5, 3, 250); }

class LogTest : public Aplikace_Test {
 protected:
  void SetUp() override {
    Aplikace_Test::SetUp();
    Nastavit_Hodiny(Ted_Testu);
    std::filesystem::create_directory(tmp_ / "t");
    Nastavit_Docasnou_Slozku(tmp_ / "t");
  }
  void TearDown() override {
    // Clock and folder are set outside the fixture object, so without this reset they would carry
    // over into later tests of the same program.
    Nastavit_Hodiny({});
    Nastavit_Docasnou_Slozku({});
    Aplikace_Test::TearDown();
  }
  std::filesystem::path Log() const { return A() / "log" / (Cp1250_Na_Utf8(Jmeno_Pocitace()) + "_ftp.log"); }
  std::string Hlavicka(const std::string& Ext, const std::string& Mesto) const {
    return "[2024-03-07 09:05:03] [user: " + Cp1250_Na_Utf8(Jmeno_Uzivatele()) +
           "] [Windows: " + Verze_Windows() + "] [IP INT: " + IP_Adresa_Pocitace() + "] [IP EXT: " + Ext +
           "] [IP LOC: " + Mesto + "] \r\n";
  }
  std::unique_ptr<Server> Json(const std::string& Obsah) {
    Zapsat(tmp_ / "ip.json", Obsah);
    auto s = std::make_unique<Server>("http_json.sh",
                                      std::vector<std::string>{"--soubor", Cesta_Pro_Nastroj(tmp_ / "ip.json")});
    Nastaveni("IP služba", "http://" + s->Host() + "/");
    return s;
  }
};

}  // namespace test
