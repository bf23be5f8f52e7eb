#include "platform/Limity.h"

namespace platforma {

// Windows has no file-size limit that ends a process: a write beyond what the disk
// takes fails and the program goes on.
void Zapis_Nad_Limit_Bez_Signalu() {}

}  // namespace platforma
