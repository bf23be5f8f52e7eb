/*
 * Builds the server list of a folder and signs the list and the files in it. Publikovat first
 * checks the application's name and the folder's file names, then has Nacist_Klic unlock the
 * secret key into a TTajny_Klic, which Podpis uses for every signature. Each file's signature is
 * written as the loop reaches it, and the list follows only after the last of them. S()
 * dereferences the library pointer unchecked, so both public functions test Sodium() before they
 * call anything that uses it.
 */
#include "update/Publikace.h"

#include <algorithm>
#include <cstdint>
#include <ctime>

#include "platform/Soubory_Aktualizace.h"
#include "update/Aktualizace_Software_Class.h"
#include "update/Knihovny_Aktualizace.h"
#include "update/Overeni_Podpisu.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace {

// Every routine here runs after the entry points found the signature library loaded.
const TSodium& S() { return *Sodium(); }

const std::string kSeznam = "aktualizace.ini";
const std::string kDokonceni = "aktualizace.dat";
const std::string kPodpis = ".minisig";
constexpr int64_t kMax_Klic = 4096;

// The parts of a minisign secret key file (its second line, base64).
constexpr size_t kAlg = 2, kSul = 32, kLimit = 8, kId = 8, kTajny = crypto_sign_SECRETKEYBYTES,
                 kKontrola = crypto_generichash_BYTES;
constexpr size_t kKlic_Cislo = kId + kTajny + kKontrola;                    // 104 bytes
// In order: three 2-byte tags (signature, key protection, checksum), the salt, two 8-byte limits,
// then id, secret key and checksum: 6 + 32 + 16 + 104 = 158.
constexpr size_t kCely_Klic = 3 * kAlg + kSul + 2 * kLimit + kKlic_Cislo;  // 158 bytes

// The publisher's key, wiped when it goes.
struct TTajny_Klic {
  unsigned char Id[kId] = {};
  unsigned char Tajny[kTajny] = {};
  ~TTajny_Klic() {
    // Id needs no wiping, since every signature carries it in the clear.
    S().memzero(Tajny, sizeof Tajny);
  }
};

// Text without a line feed gives an empty string, which Dekodovat_Klic then refuses by its decoded
// length.
std::string Druhy_Radek(const std::string& Text) {
  const size_t a = Text.find('\n');
  if (a == std::string::npos) return std::string();
  size_t b = Text.find('\n', a + 1);
  if (b == std::string::npos) b = Text.size();
  std::string r = Text.substr(a + 1, b - a - 1);
  while (!r.empty() && (r.back() == '\r' || r.back() == ' ')) r.pop_back();
  return r;
}

bool Dekodovat_Klic(const std::string& Soubor, std::vector<unsigned char>& Data) {
  std::string text;
  if (platforma::Precist_Soubor_Bez_Odkazu(Soubor, text, kMax_Klic) != 0) return false;
  const std::string b64 = Druhy_Radek(text);
  S().memzero(text.data(), text.size());
  // The extra byte keeps the buffer non-empty even when there is no second line.
  Data.assign(b64.size() + 1, 0);
  size_t delka = 0;
  // The exact length is tested before the tags are read, so a short key never leads to an index
  // past the buffer. The protection tag at 2 and 3 is left to the callers.
  if (S().base642bin(Data.data(), Data.size(), b64.data(), b64.size(), nullptr, &delka, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      delka != kCely_Klic || Data[0] != 'E' || Data[1] != 'd' || Data[4] != 'B' || Data[5] != '2')
    return false;
  Data.resize(delka);
  return true;
}

// Starts at the highest byte, p[7]: the bytes 0, 2 and six zeros give (2 << 8) | 0 = 512.
uint64_t Cislo_LE(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

// Reads (and with the password unlocks) the secret key; its checksum tells a wrong
// password or a damaged file.
bool Nacist_Klic(const std::string& Soubor, const std::string& Heslo, TTajny_Klic& Klic, std::string& Chyba) {
  std::vector<unsigned char> d;
  if (!Dekodovat_Klic(Soubor, d)) {
    Chyba = CZ("tajný klíč nelze přečíst (soubor minisign) ") + Soubor;
    return false;
  }
  // All these pointers lead into d, whose 158 bytes Dekodovat_Klic has ensured: kdf at 2, sul at
  // 6, limity at 38, cislo at 54. They hold only while d is not resized.
  unsigned char* const alg = d.data();
  unsigned char* const kdf = alg + kAlg;
  const unsigned char* const sul = alg + 3 * kAlg;
  const unsigned char* const limity = sul + kSul;
  unsigned char* const cislo = alg + 3 * kAlg + kSul + 2 * kLimit;
  if (kdf[0] == 'S' && kdf[1] == 'c') {
    unsigned char proud[kKlic_Cislo];
    // The two limits stored in the key file set the work and memory spent. A wrong password does
    // not fail here; it gives a different stream, and the checksum below reveals it.
    if (S().crypto_pwhash_scryptsalsa208sha256(proud, sizeof proud, Heslo.data(), Heslo.size(), sul,
                                           Cislo_LE(limity), static_cast<size_t>(Cislo_LE(limity + kLimit))) != 0) {
      Chyba = CZ("heslo klíče nelze použít (málo paměti)");
      S().memzero(d.data(), d.size());
      return false;
    }
    // Id, secret key and checksum are all masked, so they must be restored in place before any of
    // them is hashed or compared.
    for (size_t i = 0; i < kKlic_Cislo; ++i) cislo[i] ^= proud[i];
    // The stream together with the key file would yield the key.
    S().memzero(proud, sizeof proud);
  } else if (kdf[0] != 0 || kdf[1] != 0) {
    Chyba = CZ("tajný klíč nelze přečíst (neznámá ochrana) ") + Soubor;
    return false;
  }
  unsigned char kontrola[kKontrola];
  crypto_generichash_state h;
  // The checksum covers the signature tag, the id and the secret key, 2 + 8 + 64 bytes, but not
  // the salt or the limits.
  S().crypto_generichash_init(&h, nullptr, 0, sizeof kontrola);
  S().crypto_generichash_update(&h, alg, kAlg);
  S().crypto_generichash_update(&h, cislo, kId + kTajny);
  S().crypto_generichash_final(&h, kontrola, sizeof kontrola);
  // A key saved without a password (minisign -W) carries no checksum (all zero); the
  // key pair itself must then agree: the public half the secret key holds is the one
  // its seed gives.
  static const unsigned char kNuly[kKontrola] = {};
  const bool bez_hesla = kdf[0] == 0 && kdf[1] == 0;
  unsigned char verejny[crypto_sign_PUBLICKEYBYTES], tajny[kTajny];
  // The pair is derived for password-protected keys too. Only the public half is compared, so the
  // derived secret half is wiped at once.
  S().crypto_sign_seed_keypair(verejny, tajny, cislo + kId);
  S().memzero(tajny, sizeof tajny);
  // A zero checksum is accepted only for a key without a password; a protected key must match the
  // computed one.
  const bool ok = (S().memcmp(kontrola, cislo + kId + kTajny, kKontrola) == 0 ||
                   (bez_hesla && S().memcmp(kNuly, cislo + kId + kTajny, kKontrola) == 0)) &&
                  S().memcmp(verejny, cislo + kId + crypto_sign_SEEDBYTES, sizeof verejny) == 0;
  // Klic is filled only after all checks, so a refused key leaves it as it was.
  if (ok) {
    std::copy(cislo, cislo + kId, Klic.Id);
    std::copy(cislo + kId, cislo + kId + kTajny, Klic.Tajny);
  } else {
    Chyba = CZ("chybné heslo tajného klíče nebo poškozený klíč ") + Soubor;
  }
  // By now d holds the unmasked key, so it is wiped whether or not the key was accepted.
  S().memzero(d.data(), d.size());
  return ok;
}

// The macro's length includes the closing zero: 74 bytes need 25 groups of 4 characters, so 101
// are reserved and 100 remain.
std::string Base64(const unsigned char* Data, size_t Delka) {
  std::string t(sodium_base64_ENCODED_LEN(Delka, sodium_base64_VARIANT_ORIGINAL), '\0');
  S().bin2base64(t.data(), t.size(), Data, Delka, sodium_base64_VARIANT_ORIGINAL);
  t.resize(t.size() - 1);  // the closing zero
  return t;
}

// The signature file of minisign's default (prehashed) form for the bytes of a file
// called Nazev.
std::string Podpis(const std::string& Obsah, const std::string& Nazev, const TTajny_Klic& Klic,
                   const std::string& Aplikace = "") {
  unsigned char hash[crypto_generichash_BYTES_MAX];
  S().crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(Obsah.data()), Obsah.size(),
                     nullptr, 0);
  // Tag, key id and signature, 2 + 8 + 64 = 74 bytes, the layout Overit_Podpis_Obsahu expects. The
  // "ED" tag tells it that the hash was signed, not the content.
  unsigned char podpis[kAlg + kId + crypto_sign_BYTES] = {'E', 'D'};
  std::copy(Klic.Id, Klic.Id + kId, podpis + kAlg);
  unsigned char* const sig = podpis + kAlg + kId;
  S().crypto_sign_detached(sig, nullptr, hash, sizeof hash, Klic.Tajny);
  // The tabs let Komentar_Jmenuje and Pole_Komentare find a field, as in
  // "timestamp:100\tfile:a.exe\thashed".
  const std::string komentar = "timestamp:" + std::to_string(static_cast<long long>(std::time(nullptr))) +
                               "\tfile:" + Cp1250_Na_Utf8(Nazev) +
                               (Aplikace.empty() ? std::string() : "\taplikace:" + Cp1250_Na_Utf8(Aplikace)) +
                               "\thashed";
  // Must be put together just as the checking side does it: the bare signature without tag and id,
  // then the comment without its prefix.
  std::vector<unsigned char> zprava(sig, sig + crypto_sign_BYTES);
  zprava.insert(zprava.end(), komentar.begin(), komentar.end());
  unsigned char globalni[crypto_sign_BYTES];
  S().crypto_sign_detached(globalni, nullptr, zprava.data(), zprava.size(), Klic.Tajny);
  return "untrusted comment: signature from minisign secret key\n" + Base64(podpis, sizeof podpis) +
         "\ntrusted comment: " + komentar + "\n" + Base64(globalni, sizeof globalni) + "\n";
}

// The size test comes first because the subtraction would wrap for a text shorter than Konec.
bool Konci_Na(const std::string& Text, const std::string& Konec) {
  return Text.size() >= Konec.size() && Text.compare(Text.size() - Konec.size(), Konec.size(), Konec) == 0;
}

}  // namespace

// Looks at the protection tag only and unlocks nothing; Publikovat reads the key file again.
bool Klic_Ma_Heslo(const std::string& Soubor_Klice) {
  std::vector<unsigned char> d;
  if (Sodium() == nullptr || !Dekodovat_Klic(Soubor_Klice, d)) return false;
  const bool heslo = d[kAlg] == 'S' && d[kAlg + 1] == 'c';
  S().memzero(d.data(), d.size());
  return heslo;
}

bool Publikovat(const std::string& Slozka, const std::string& Soubor_Klice, const std::string& Heslo,
                const std::string& Aplikace, std::vector<TPublikovany_Soubor>& Soubory, std::string& Chyba) {
  // After a failure in the signing loop it holds the files finished until then, so only a true
  // result makes it complete.
  Soubory.clear();
  if (Sodium() == nullptr) {
    Chyba = Chybi_Knihovna(Knihovna_Sodium);
    return false;
  }
  // The application's name goes into the list's trusted comment, one tab-separated field.
  bool spatna_aplikace = Aplikace.empty();
  // A tab would split the field and a line feed the signature text. The unsigned type lets cp1250
  // letters from 0x80 up pass.
  for (unsigned char c : Aplikace) spatna_aplikace |= c < 0x20 || c == 0x7f || c == '/' || c == '\\';
  if (spatna_aplikace) {
    Chyba = CZ("název aplikace nelze použít: ") + Aplikace;
    return false;
  }
  std::vector<platforma::TPolozka_Adresare> polozky;
  if (!platforma::Cist_Adresar(Slozka, polozky)) {
    Chyba = CZ("složku nelze přečíst: ") + Slozka;
    return false;
  }
  std::vector<std::string> nazvy;
  for (const platforma::TPolozka_Adresare& p : polozky) {
    // Publishing the same folder again meets the list and signatures of the last run, which must
    // not be listed or signed as files.
    if (p.Adresar || p.Nazev == kSeznam || Konci_Na(p.Nazev, kPodpis)) continue;
    // The family reads the name up to the first "=", and the installation takes no name
    // that could leave the folder, break a line, alias another file on Windows or
    // replace the settings, the password file or ftp.ini.
    if (p.Nazev.find('=') != std::string::npos || !Pripustny_Nazev(p.Nazev)) {
      Chyba = CZ("název souboru nelze uvést v seznamu: ") + p.Nazev;
      return false;
    }
    nazvy.push_back(p.Nazev);
  }
  // The binary search needs this order, and it makes the list independent of the order in which
  // the directory is read.
  std::sort(nazvy.begin(), nazvy.end());
  if (!std::binary_search(nazvy.begin(), nazvy.end(), kDokonceni)) {
    Chyba = CZ("ve složce chybí dokončovací program ") + kDokonceni;
    return false;
  }
  TTajny_Klic klic;
  if (!Nacist_Klic(Soubor_Klice, Heslo, klic, Chyba)) return false;

  // Each file is read once: its hash and its signature are of the same bytes.
  std::string data, otisky;
  for (const std::string& n : nazvy) {
    const std::string cesta = Slozka + "/" + n;
    std::string obsah;
    if (platforma::Precist_Soubor_Bez_Odkazu(cesta, obsah, INT64_MAX) != 0) {
      Chyba = CZ("soubor nelze přečíst: ") + cesta;
      return false;
    }
    const std::string datum = T_Aktualizace_Software::Datum_Souboru(cesta);
    if (!platforma::Zapsat_Soubor_Nahradou(cesta + kPodpis, Podpis(obsah, n, klic), platforma::Prava_Noveho_Souboru())) {
      Chyba = CZ("podpis nelze zapsat: ") + cesta + kPodpis;
      return false;
    }
    data += n + "=" + datum + "\r\n";
    otisky += Radek_Otisku(n, Otisk_Sha256(obsah)) + "\r\n" +
              Radek_Velikosti(n, static_cast<int64_t>(obsah.size())) + "\r\n";
    Soubory.push_back({n, datum});
  }
  const std::string seznam = data + otisky;
  const std::string cesta = Slozka + "/" + kSeznam;
  // Reached only when every file is signed, so an earlier failure leaves the previous list in
  // place. The list's signature is made from the text in memory, and only once the list itself is
  // written.
  if (!platforma::Zapsat_Soubor_Nahradou(cesta, seznam, platforma::Prava_Noveho_Souboru()) ||
      !platforma::Zapsat_Soubor_Nahradou(cesta + kPodpis, Podpis(seznam, kSeznam, klic, Aplikace),
                                         platforma::Prava_Noveho_Souboru())) {
    Chyba = CZ("seznam nebo jeho podpis nelze zapsat: ") + cesta;
    return false;
  }
  return true;
}
