#include "platform/Limity.h"

#include <csignal>

namespace platforma {

void Zapis_Nad_Limit_Bez_Signalu() {
  // SIGXFSZ would end the process with a core dump; ignored, write() gives EFBIG.
  std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace platforma
