#pragma once
// The libraries only the software update needs, loaded by file name when an update check,
// an installation or a publication first asks for them, never at start: a program that
// never updates (the watchdog) keeps neither in memory. libcurl speaks FTP and HTTP,
// libsodium checks and makes the signatures. Once loaded, a library stays for the
// process's life (handles made from it may outlive any caller).
//
// The headers give the types and constants only; every call goes through these tables.

#include <curl/curl.h>
#include <sodium.h>

#include <string>

struct TCurl {
  CURLcode (*global_init)(long);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL*);
  void (*easy_reset)(CURL*);
  CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
  CURLcode (*easy_perform)(CURL*);
  char* (*easy_escape)(CURL*, const char*, int);
  void (*free)(void*);
  CURLM* (*multi_init)();
  CURLMcode (*multi_cleanup)(CURLM*);
  CURLMcode (*multi_add_handle)(CURLM*, CURL*);
  CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
  CURLMcode (*multi_perform)(CURLM*, int*);
  CURLMcode (*multi_poll)(CURLM*, curl_waitfd*, unsigned int, int, int*);
  CURLMsg* (*multi_info_read)(CURLM*, int*);
};

struct TSodium {
  void (*memzero)(void*, size_t);
  int (*memcmp)(const void*, const void*, size_t);
  char* (*bin2hex)(char*, size_t, const unsigned char*, size_t);
  char* (*bin2base64)(char*, size_t, const unsigned char*, size_t, int);
  int (*base642bin)(unsigned char*, size_t, const char*, size_t, const char*, size_t*,
                    const char**, int);
  int (*crypto_generichash)(unsigned char*, size_t, const unsigned char*, unsigned long long,
                            const unsigned char*, size_t);
  int (*crypto_generichash_init)(crypto_generichash_state*, const unsigned char*, size_t, size_t);
  int (*crypto_generichash_update)(crypto_generichash_state*, const unsigned char*,
                                   unsigned long long);
  int (*crypto_generichash_final)(crypto_generichash_state*, unsigned char*, size_t);
  int (*crypto_hash_sha256)(unsigned char*, const unsigned char*, unsigned long long);
  int (*crypto_sign_detached)(unsigned char*, unsigned long long*, const unsigned char*,
                              unsigned long long, const unsigned char*);
  int (*crypto_sign_verify_detached)(const unsigned char*, const unsigned char*,
                                     unsigned long long, const unsigned char*);
  int (*crypto_sign_seed_keypair)(unsigned char*, unsigned char*, const unsigned char*);
  int (*crypto_pwhash_scryptsalsa208sha256)(unsigned char*, unsigned long long, const char*,
                                            unsigned long long, const unsigned char*,
                                            unsigned long long, size_t);
};

// The file names the libraries are loaded by: Debian's sonames on Linux; on Windows the
// DLLs shipped in the program's library folder. A test may name
// another file; the next call then loads that one.
extern std::string Knihovna_Curl;
extern std::string Knihovna_Sodium;

// The loaded library's table (libcurl initialised, libsodium's sodium_init done), or
// nullptr when the file cannot be loaded, lacks a function or does not initialise; a
// later call tries again. Safe from any thread.
const TCurl* Curl();
const TSodium* Sodium();

// For the update log and the admin tool, when a library is missing: "nelze načíst
// knihovnu " and the file name (cp1250).
std::string Chybi_Knihovna(const std::string& Jmeno);
