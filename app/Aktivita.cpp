// The activity check, run by Timer_Aktivity every 10 seconds.

#include "app/Trivasto_hlidac_f.h"

void TForm1::Timer_AktivityTimer() {
  // Pending messages are processed inside a check, so a tick may arrive during one:
  // the busy mark turns it away.
  if (Timer_Aktivity->Tag != 0) return;
  Timer_Aktivity->Tag = 1;
  Timer_Aktivity->Tag = 0;
}
