/*
 * Checks a file's bytes against a minisign signature text and a public key, and gives the outcome
 * as a TOvereni value. Overit_Podpis reads the two files and hands their contents to
 * Overit_Podpis_Obsahu, which takes the key and the signature text apart, then checks the
 * content's signature, the trusted comment's signature and the file name in that comment, in this
 * order. The first check that fails decides the result. Libsodium is reached through the pointer
 * from Sodium(), so a null there ends the work early.
 */
#include "update/Overeni_Podpisu.h"

#include <cstdint>
#include <vector>

#include "platform/Platforma.h"
#include "update/Knihovny_Aktualizace.h"
#include "util/Text.h"

namespace {

constexpr size_t kId = 8;
constexpr size_t kKlic = crypto_sign_PUBLICKEYBYTES;  // 32
constexpr size_t kPodpis = crypto_sign_BYTES;         // 64

// Decoded bytes never outnumber their base64 text, so a buffer of the text's size suffices and is
// cut afterwards. No characters to ignore and no end pointer are given, so a stray blank or
// trailing text makes the decoding fail. An empty text succeeds with no bytes; callers must check
// the size.
bool Z_Base64(const TSodium& S, const std::string& Text, std::vector<unsigned char>& Data) {
  Data.assign(Text.size(), 0);
  size_t delka = 0;
  if (S.base642bin(Data.data(), Data.size(), Text.data(), Text.size(), nullptr, &delka,
                        nullptr, sodium_base64_VARIANT_ORIGINAL) != 0)
    return false;
  Data.resize(delka);
  return true;
}

// The unsigned casts matter: where char is signed, bytes from 0x80 up would be negative and be cut
// off as blanks.
std::string Orezat(const std::string& Text) {
  size_t a = 0, b = Text.size();
  while (a < b && static_cast<unsigned char>(Text[a]) <= ' ') ++a;
  while (b > a && static_cast<unsigned char>(Text[b - 1]) <= ' ') --b;
  return Text.substr(a, b - a);
}

// A closing line feed yields one more, empty entry: "a\nb\n" gives "a", "b" and "". Empty text
// gives one empty entry.
std::vector<std::string> Radky(const std::string& Text) {
  std::vector<std::string> v;
  size_t p = 0;
  while (p <= Text.size()) {
    size_t e = Text.find('\n', p);
    if (e == std::string::npos) e = Text.size();
    std::string r = Text.substr(p, e - p);
    if (!r.empty() && r.back() == '\r') r.pop_back();
    v.push_back(r);
    p = e + 1;
  }
  return v;
}

// The trusted comment's fields are separated by tabs; one of them must be "file:" and
// the name itself (minisign writes the name's bytes as the system gave them: UTF-8).
bool Komentar_Jmenuje(const std::string& Komentar, const std::string& Nazev) {
  // Without this an empty name would match a bare "file:" field.
  if (Nazev.empty()) return false;
  const std::string hledany = "file:" + Cp1250_Na_Utf8(Nazev);
  for (size_t p = 0; p <= Komentar.size();) {
    size_t e = Komentar.find('\t', p);
    if (e == std::string::npos) e = Komentar.size();
    // The whole field must be equal: "file:a.exe" does not match the field "file:a.exe.old".
    if (Komentar.compare(p, e - p, hledany) == 0) return true;
    p = e + 1;
  }
  return false;
}

}  // namespace

bool Pole_Komentare(const std::string& Komentar, const std::string& Klic, std::string& Hodnota) {
  const std::string zacatek = Klic + ":";
  for (size_t p = 0; p <= Komentar.size();) {
    size_t e = Komentar.find('\t', p);
    if (e == std::string::npos) e = Komentar.size();
    // The length test keeps the match inside this field. For "a:1\tfile:x" and Klic "file", p is 4
    // and e is 10, so the value is the one character at 9, "x". Hodnota stays untouched when
    // nothing matches.
    if (Komentar.compare(p, zacatek.size(), zacatek) == 0 && e - p >= zacatek.size()) {
      Hodnota = Komentar.substr(p + zacatek.size(), e - p - zacatek.size());
      return true;
    }
    p = e + 1;
  }
  return false;
}

TOvereni Overit_Podpis(const std::string& Soubor, const std::string& Soubor_Podpisu,
                       const std::string& Nazev, const std::string& Verejny_Klic) {
  std::string podpis, obsah;
  if (platforma::Precist_Soubor(Soubor_Podpisu, podpis) != 0) return TOvereni::Chybi_Podpis;
  if (platforma::Precist_Soubor(Soubor, obsah) != 0) return TOvereni::Chybi_Soubor;
  return Overit_Podpis_Obsahu(obsah, podpis, Nazev, Verejny_Klic);
}

TOvereni Overit_Podpis_Obsahu(const std::string& obsah, const std::string& podpis_text,
                              const std::string& Nazev, const std::string& Verejny_Klic,
                              std::string* Komentar) {
  const TSodium* S = Sodium();
  if (S == nullptr) return TOvereni::Chybi_Knihovna;
  std::vector<unsigned char> klic;
  // 2 algorithm bytes, 8 of key id and 32 of key make 42. The size is tested before the bytes are
  // read.
  if (!Z_Base64(*S, Orezat(Verejny_Klic), klic) || klic.size() != 2 + kId + kKlic || klic[0] != 'E' ||
      klic[1] != 'd')
    return TOvereni::Spatny_Klic;
  const unsigned char* verejny = klic.data() + 2 + kId;

  if (podpis_text.size() > 65536) return TOvereni::Vadny_Podpis;
  const std::vector<std::string> r = Radky(podpis_text);
  static const std::string kDuveryhodny = "trusted comment: ";
  if (r.size() < 4 || r[0].rfind("untrusted comment:", 0) != 0 ||
      r[2].rfind(kDuveryhodny, 0) != 0)
    return TOvereni::Vadny_Podpis;
  std::vector<unsigned char> podpis, globalni;
  if (!Z_Base64(*S, r[1], podpis) || podpis.size() != 2 + kId + kPodpis || !Z_Base64(*S, r[3], globalni) ||
      globalni.size() != kPodpis)
    return TOvereni::Vadny_Podpis;
  const bool predhash = podpis[0] == 'E' && podpis[1] == 'D';
  if (!predhash && !(podpis[0] == 'E' && podpis[1] == 'd')) return TOvereni::Vadny_Podpis;
  // The id only tells a foreign key from a changed file; the proof is the signature check below.
  if (S->memcmp(podpis.data() + 2, klic.data() + 2, kId) != 0) return TOvereni::Cizi_Klic;

  const auto* data = reinterpret_cast<const unsigned char*>(obsah.data());
  unsigned char hash[crypto_generichash_BYTES_MAX];  // 64: BLAKE2b-512
  const unsigned char* zprava = data;
  unsigned long long delka = obsah.size();
  // The message and its length must switch together: either the whole content or its 64-byte hash.
  if (predhash) {
    S->crypto_generichash(hash, sizeof hash, data, obsah.size(), nullptr, 0);
    zprava = hash;
    delka = sizeof hash;
  }
  const unsigned char* sig = podpis.data() + 2 + kId;
  if (S->crypto_sign_verify_detached(sig, zprava, delka, verejny) != 0)
    return TOvereni::Neplatny_Podpis;

  // The trusted comment is signed together with the signature.
  std::vector<unsigned char> globalni_zprava(sig, sig + kPodpis);
  // The signed message is the 64 signature bytes followed by the comment without its "trusted
  // comment: " prefix.
  const std::string komentar = r[2].substr(kDuveryhodny.size());
  globalni_zprava.insert(globalni_zprava.end(), komentar.begin(), komentar.end());
  if (S->crypto_sign_verify_detached(globalni.data(), globalni_zprava.data(), globalni_zprava.size(),
                                  verejny) != 0)
    return TOvereni::Neplatny_Komentar;
  // The name counts only now that the comment's own signature has held.
  if (!Komentar_Jmenuje(komentar, Nazev)) return TOvereni::Cizi_Nazev;
  // On any other result the caller's string keeps its old value.
  if (Komentar != nullptr) *Komentar = komentar;
  return TOvereni::Platny;
}

std::string Otisk_Sha256(const std::string& Obsah) {
  const TSodium* S = Sodium();
  if (S == nullptr) return std::string();  // matches no recorded hash
  unsigned char h[crypto_hash_sha256_BYTES];
  S->crypto_hash_sha256(h, reinterpret_cast<const unsigned char*>(Obsah.data()), Obsah.size());
  char hex[2 * crypto_hash_sha256_BYTES + 1];
  S->bin2hex(hex, sizeof hex, h, sizeof h);
  return hex;
}

std::string Popis_Overeni(TOvereni Vysledek) {
  // An enumerator without a case here ends in the empty text below.
  switch (Vysledek) {
    case TOvereni::Platny: return CZ("podpis platný");
    case TOvereni::Spatny_Klic: return CZ("chybný veřejný klíč v nastavení");
    case TOvereni::Chybi_Podpis: return CZ("chybí podpis");
    case TOvereni::Vadny_Podpis: return CZ("poškozený podpis");
    case TOvereni::Cizi_Klic: return CZ("podepsáno jiným klíčem");
    case TOvereni::Neplatny_Podpis: return CZ("soubor neodpovídá podpisu");
    case TOvereni::Neplatny_Komentar: return CZ("neplatný důvěryhodný komentář");
    case TOvereni::Chybi_Soubor: return CZ("soubor nelze přečíst");
    case TOvereni::Cizi_Nazev: return CZ("podpis patří souboru jiného jména");
    case TOvereni::Chybi_Otisk: return CZ("seznam na serveru neuvádí otisk souboru");
    case TOvereni::Jiny_Otisk: return CZ("soubor neodpovídá otisku v seznamu na serveru");
    case TOvereni::Chybi_Knihovna: return Chybi_Knihovna(Knihovna_Sodium);
  }
  return std::string();
}
