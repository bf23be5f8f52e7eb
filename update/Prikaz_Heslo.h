#pragma once
// The admin tool's command `heslo`: the database password from standard input into
// Trivasto.dat of the program's folder.

// Reads the first line of standard input (UTF-8, not shown when typed at a terminal or
// console) and writes Trivasto.dat beside the program. Its exit code: 0 written, 1 not
// (the reason on standard error; an old file stays as it was).
int Prikaz_Heslo();
