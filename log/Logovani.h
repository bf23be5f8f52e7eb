#pragma once
// Text log files: one time-stamped cp1250 line per call, CR LF, the file opened and
// closed for every line, renamed to a numbered file beyond its size limit. Every line
// in a log is whole.

#include <cstdint>
#include <string>

struct TLog {
  std::string Soubor;          // full path of the log file (cp1250)
  int Textovy_Soubor = -1;     // descriptor while a line is written
  bool Otevreno = false;       // a line is being written
  int32_t Max_Velikost = 0;    // size limit in bytes; 0 or less: none
};

void Log_Nastavit(TLog& Log, const std::string& Soubor, int32_t Max_Velikost);
// Appends "YYYY-MM-DD HH:MM:SS.mmm: " + Zprava + CR LF (an empty message gives the
// line end only), the message's bytes as they are: a text from outside is made one line
// (Bez_Ridicich_Znaku) where it enters the message. A line is written whole or not at all.
// Never fails loudly: when the file cannot be opened, another process is writing a line
// to it at that moment, or the line does not fit (disk full, file-size limit), the line
// is lost.
void Log_Zapsat(TLog& Log, const std::string& Zprava);
void Log_Otevrit(TLog& Log);
void Log_Zavrit(TLog& Log);

extern TLog Log_Chyby;  // failures
extern TLog Log_OK;     // course of work
