#include "update/Knihovny_Aktualizace.h"

#include <mutex>

#include "platform/Knihovna.h"
#include "util/Text.h"

std::string Knihovna_Curl = platforma::Vychozi_Knihovna_Curl;
std::string Knihovna_Sodium = platforma::Vychozi_Knihovna_Sodium;

namespace {

// Fills each pointer of the table from the library's export of that name; false when
// one is missing.
class TVazba {
 public:
  explicit TVazba(void* Knihovna) : Knihovna_(Knihovna) {}
  template <typename F>
  TVazba& operator()(F& Cil, const char* Jmeno) {
    Cil = reinterpret_cast<F>(platforma::Knihovna_Symbol(Knihovna_, Jmeno));
    if (Cil == nullptr) Uplna_ = false;
    return *this;
  }
  bool Uplna() const { return Uplna_; }

 private:
  void* Knihovna_;
  bool Uplna_ = true;
};

bool Navazat(void* k, TCurl& c) {
  TVazba v(k);
  v(c.global_init, "curl_global_init")(c.easy_init, "curl_easy_init")(c.easy_cleanup, "curl_easy_cleanup")(
      c.easy_reset, "curl_easy_reset")(c.easy_setopt, "curl_easy_setopt")(c.easy_perform, "curl_easy_perform")(
      c.easy_escape, "curl_easy_escape")(c.free, "curl_free")(c.multi_init, "curl_multi_init")(
      c.multi_cleanup, "curl_multi_cleanup")(c.multi_add_handle, "curl_multi_add_handle")(
      c.multi_remove_handle, "curl_multi_remove_handle")(c.multi_perform, "curl_multi_perform")(
      c.multi_poll, "curl_multi_poll")(c.multi_info_read, "curl_multi_info_read");
  // Once per process, before any handle: the library's own global set-up.
  return v.Uplna() && c.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
}

bool Navazat(void* k, TSodium& s) {
  TVazba v(k);
  int (*init)() = nullptr;
  v(init, "sodium_init")(s.memzero, "sodium_memzero")(s.memcmp, "sodium_memcmp")(
      s.bin2hex, "sodium_bin2hex")(s.bin2base64, "sodium_bin2base64")(s.base642bin, "sodium_base642bin")(
      s.crypto_generichash, "crypto_generichash")(s.crypto_generichash_init, "crypto_generichash_init")(
      s.crypto_generichash_update, "crypto_generichash_update")(
      s.crypto_generichash_final, "crypto_generichash_final")(s.crypto_hash_sha256, "crypto_hash_sha256")(
      s.crypto_sign_detached, "crypto_sign_detached")(
      s.crypto_sign_verify_detached, "crypto_sign_verify_detached")(
      s.crypto_sign_seed_keypair, "crypto_sign_seed_keypair")(
      s.crypto_pwhash_scryptsalsa208sha256, "crypto_pwhash_scryptsalsa208sha256");
  return v.Uplna() && init() >= 0;  // 1: already done, which is no fault
}

// One table per library: made from the named file on the first call that finds it
// loadable, made again when a test names another file.
template <typename T>
class TKnihovna {
 public:
  explicit TKnihovna(const std::string& Jmeno) : Jmeno_(Jmeno) {}
  const T* Tabulka() {
    std::lock_guard<std::mutex> zamek(Zamek_);
    if (!Jmeno_Nactene_.empty() && Jmeno_Nactene_ == Jmeno_) return &Tabulka_;
    void* k = platforma::Knihovna_Programu(Jmeno_);
    if (k == nullptr) return nullptr;
    T t{};
    if (!Navazat(k, t)) {
      platforma::Knihovna_Uvolnit(k);
      return nullptr;
    }
    // An earlier library stays loaded: what was made from it may still be in use.
    Tabulka_ = t;
    Jmeno_Nactene_ = Jmeno_;
    return &Tabulka_;
  }

 private:
  const std::string& Jmeno_;
  std::mutex Zamek_;
  std::string Jmeno_Nactene_;  // the file the table is of; empty: none yet
  T Tabulka_{};
};

}  // namespace

const TCurl* Curl() {
  static TKnihovna<TCurl> k(Knihovna_Curl);
  return k.Tabulka();
}

const TSodium* Sodium() {
  static TKnihovna<TSodium> k(Knihovna_Sodium);
  return k.Tabulka();
}

std::string Chybi_Knihovna(const std::string& Jmeno) { return CZ("nelze načíst knihovnu ") + Jmeno; }
