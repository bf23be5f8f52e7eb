/* PathRemoveFileSpecA for the Windows build of the MySQL client library, linked into it
 * in place of shlwapi's (scripts/windows.sh). The library calls nothing else of shlwapi,
 * and only this once, at its start, to add the program's folder to the folders of its
 * option files; shlwapi would bring the shell's libraries into every process that opens
 * a database.
 *
 * As shlwapi's: removes the last element of the path and the backslash before it,
 * leaving the root whole ("C:\", "C:", "\", the "\\" of a UNC path); a name without a
 * folder becomes empty. TRUE when something was removed. Bytes of the ANSI code page: a
 * backslash that is the second byte of a double-byte character separates nothing. */

#include <windows.h>

BOOL WINAPI PathRemoveFileSpecA(LPSTR Cesta) {
  if (Cesta == NULL || *Cesta == '\0') return FALSE;
  char* Koren = Cesta; /* the first byte after the path's root */
  if (Cesta[0] == '\\' && Cesta[1] == '\\') {
    Koren = Cesta + 2;
  } else if (Cesta[0] != '\0' && Cesta[1] == ':') {
    Koren = Cesta + (Cesta[2] == '\\' ? 3 : 2);
  } else if (Cesta[0] == '\\') {
    Koren = Cesta + 1;
  }
  char* Posledni = NULL; /* the last separator after the root */
  for (char* p = Koren; *p != '\0'; p += IsDBCSLeadByte((BYTE)*p) && p[1] != '\0' ? 2 : 1)
    if (*p == '\\') Posledni = p;
  char* Konec = Posledni != NULL ? Posledni : Koren;
  if (*Konec == '\0') return FALSE;
  *Konec = '\0';
  return TRUE;
}

/* What the library's import of the function resolves to. */
BOOL(WINAPI* __imp_PathRemoveFileSpecA)(LPSTR) = PathRemoveFileSpecA;
