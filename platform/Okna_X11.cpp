// Titles of the top-level windows of an X11 display.

#include "platform/Platforma.h"

namespace platforma {

std::vector<std::string> Titulky_Oken() { return {}; }

}  // namespace platforma
