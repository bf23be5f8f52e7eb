/*
 * Quotes a text for /bin/sh, so a'b becomes 'a'\''b'.
 */
#include "common/Nastroje.h"

namespace test {

std::string Uvozovky(const std::string& Text) {
  std::string v = "'";
  for (char c : Text) v += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return v + "'";
}

}  // namespace test
