#pragma once
// Text log files: one time-stamped cp1250 line per call, CR LF, the file opened and
// closed for every line, renamed to a numbered file beyond its size limit (and then the
// numbered files beyond their count or age removed, where the log says so). Every line
// in a log is whole.

#include <cstdint>
#include <map>
#include <string>

struct TLog {
  std::string Soubor;          // full path of the log file (cp1250)
  int Textovy_Soubor = -1;     // descriptor while a line is written
  bool Otevreno = false;       // a line is being written
  int32_t Max_Velikost = 0;    // size limit in bytes; 0 or less: none
  int32_t Max_Starych = 0;     // numbered old files kept, the newest; 0 or less: all
  int32_t Max_Stari_Dni = 0;   // numbered old files older than this many days go; 0: none go
  // The lines written by Log_Zapsat_Opakovane: when each was last written (a clock that
  // only goes forward) and how often it recurred since without being written.
  struct TOpakovani {
    int64_t Zapsano_ms = 0;
    int64_t Potlaceno = 0;
  };
  std::map<std::string, TOpakovani> Opakovani;
};

void Log_Nastavit(TLog& Log, const std::string& Soubor, int32_t Max_Velikost);
// Appends "YYYY-MM-DD HH:MM:SS.mmm: " + Zprava + CR LF (an empty message gives the
// line end only), the message's bytes as they are: a text from outside is made one line
// (Bez_Ridicich_Znaku) where it enters the message. A line is written whole or not at all.
// Never fails loudly: when the file cannot be opened, another process is writing a line
// to it at that moment, or the line does not fit (disk full, file-size limit), the line
// is lost. True when it was written.
bool Log_Zapsat(TLog& Log, const std::string& Zprava);
// A line that would repeat at every check (a record not found, no local server to
// start): written the first time, then at most once per
// Interval_ms (Ted_ms on a clock that only goes forward), with how many times it recurred
// since it was last written. A line that could not be written is tried again next time.
void Log_Zapsat_Opakovane(TLog& Log, const std::string& Zprava, int64_t Ted_ms, int64_t Interval_ms);
void Log_Otevrit(TLog& Log);
void Log_Zavrit(TLog& Log);

extern TLog Log_Chyby;  // failures
extern TLog Log_OK;     // course of work
