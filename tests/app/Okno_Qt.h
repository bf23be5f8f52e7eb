#pragma once
// The watchdog's main window as Qt draws it, for tests that look at the drawing.

#include "app/Trivasto_hlidac_f_Qt.h"

inline TForm1_Qt& Q(TForm1& f) { return static_cast<TForm1_Qt&>(*f.Okno); }
