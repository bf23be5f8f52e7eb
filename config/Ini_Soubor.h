#pragma once
// INI files with the semantics of the Windows private-profile functions: section and
// key names compare case-insensitively (cp1250 letters included), values are trimmed,
// a missing file reads as empty, a write keeps the rest of the file and creates the
// section and the file when needed; lines end in CR LF; bytes are kept as they are.
// Every call reads the file afresh, as the system functions do.
//
// Reading: a section header is '[' up to the last ']' of its line; a key line needs a
// name before '='; lines starting with ';' are comments; other lines are ignored. Only
// the first section of a name counts, and in it only the first key of a name. One pair
// of double or single quotes around a value is dropped. A file that cannot be read
// (no access, a directory, larger than 64 MiB) reads as empty.
// Writing: the first such key gets its new value in place, a missing key goes after
// the last line of its section, a missing section to the end of the file. Names and
// values that cannot stand on one line (CR, LF, NUL, a key with '=' or starting with
// ';' or '[') are refused. A write reads, changes and writes the file under a lock
// that every write takes, also in other processes, so two programs writing at once
// both get their change. The file is replaced as a whole (temporary file, then rename),
// so a crash or a full disk never leaves half of it; a file nobody may write (no write
// permission) is left alone; a symbolic link is written through to its target; a file
// with several hard links, or in a folder that takes no new file, is rewritten in
// place only once room for its whole new content is reserved. A file that could not be
// read is never written; whenever the write fails the old content stays as it was.

#include <cstdint>
#include <string>
#include <vector>

class TIniSoubor {
 public:
  explicit TIniSoubor(std::string Cesta);  // cp1250 path

  const std::string& Cesta() const { return Cesta_; }
  std::string Cist_Text(const std::string& Sekce, const std::string& Klic,
                        const std::string& Vychozi) const;
  // A value that is no 32-bit decimal integer as a whole ("12abc", "0x10",
  // "2147483648") reads as Vychozi, like a missing one.
  int32_t Cist_Cislo(const std::string& Sekce, const std::string& Klic, int32_t Vychozi) const;
  // False when the file could not be written or the names or value were refused.
  bool Zapsat_Text(const std::string& Sekce, const std::string& Klic, const std::string& Hodnota);
  bool Zapsat_Cislo(const std::string& Sekce, const std::string& Klic, int32_t Hodnota);
  std::vector<std::string> Sekce() const;
  std::vector<std::string> Klice(const std::string& Sekce) const;
  bool Existuje_Sekce(const std::string& Sekce) const;

 private:
  std::string Cesta_;
};
