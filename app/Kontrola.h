#pragma once
// A dry run of one check of a job (Trivasto_aktualizace.exe kontrola JOB): the job and its
// newest run read with this program folder's settings, each process the record names
// judged, and what the watchdog would do now, by the very functions its check decides
// with. Nothing is ended, started or written.

#include <string>
#include <vector>

#include "util/Stav_Hlidace.h"

// Nazev_Zalohy is the job (cp1250, any letter case). Radky gets the report, a line each
// (cp1250). 0 it could judge; 1 the control database or the job could not be read.
int Kontrola_Nanecisto(const std::string& Nazev_Zalohy, std::vector<std::string>& Radky);

// The watchdogs of this program folder running now (Trivasto_aktualizace.exe stav), by
// the state files in the log folders of this computer; a file whose watchdog no longer
// runs (its process gone, or another program's by now) is passed by.
std::vector<TStav_Hlidace> Bezici_Hlidaci();
