#!/usr/bin/env python3
"""Every text the watchdog can write into its two log files stands in the catalogue.

The texts are taken from the sources: every CZ("...") literal of the files below (the
program's own Czech texts) and every plain literal of a statement that writes a log line
or builds the text of one (Zprava, Chyba, Duvod, proc = ...), except the texts that only
the status strip, a message box or the INI file's keys use. Each must appear in the
catalogue byte for byte (UTF-8, blanks included); a catalogue line gives a value from
outside as %s, so the pieces around it stand as they are written. A new line in the
program without its entry fails the check, naming the text and where it is written.

  katalog_logu.py ZDROJ [KATALOG]      exit 0 when complete, 1 naming what is missing

The check checks itself: a catalogue without one known line must fail it.
"""
import pathlib
import re
import sys

# Files whose texts reach the logs: the lines themselves, and the reasons they carry
# (the session's refusals, the command's end, the local server's start).
ZDROJE = [
    "app/Aktivita.cpp", "app/Nacti_Zalohu.cpp", "app/Trivasto_hlidac_f.cpp",
    "config/Start_Aplikace.cpp", "sql/SQLUnit.cpp", "sql/Lokalni_Server.cpp",
    "log/Udalosti.cpp", "platform/Proces.cpp", "util/Hlidani.cpp",
]
# Folders whose files may write a log line: each such file must be in ZDROJE.
SLOZKY = ["app", "config", "sql", "log", "platform", "util", "ui"]
# Statements whose texts never reach a log.
JEN_JINDE = re.compile(r"^\s*(return\s+)?(Zobraz_Stav|SQL_Stav_Zobrazit|MessageDlgCZ|SQL_Zprava)\s*\(")
NASTAVENI = re.compile(r"Cist_Text|Cist_Cislo|Cislo_S_Vychozim|Titulek\s*=|Sekce\s*=|#include")
# Statements that build a line: their plain literals count too.
RADEK = re.compile(r"Log_Zapsat(_Opakovane)?\s*\(|\b(Zprava|Chyba|Duvod|proc)\s*=[^=]")
# Texts of those files shown elsewhere only: the status strip's and the progress window's.
NE_V_LOGU = {"Čtu informace o záloze dat ", "Ukončuji ", ", proces: ", "Otevírá se databáze \""}
LITERAL = re.compile(r'(CZ\(\s*)?"((?:[^"\\\n]|\\.)*)"')


def bez_komentaru(text):
    """The source without // and /* */ comments, strings kept, lines kept."""
    vysledek, i, n = [], 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            vysledek.append("\n" * text.count("\n", i, n if j < 0 else j))
            i = n if j < 0 else j + 2
        elif text[i] in "\"'":
            j = i + 1
            while j < n and text[j] != text[i]:
                j += 2 if text[j] == "\\" else 1
            vysledek.append(text[i:j + 1])
            i = j + 1
        else:
            vysledek.append(text[i])
            i += 1
    return "".join(vysledek)


def prikazy(text):
    """The statements of the source, cut after ; { } outside string and character literals,
    each with the offset where it starts."""
    kusy, zacatek, i, n = [], 0, 0, len(text)
    while i < n:
        c = text[i]
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            continue
        i += 1
        if c in ";{}":
            kusy.append((zacatek, text[zacatek:i]))
            zacatek = i
    kusy.append((zacatek, text[zacatek:]))
    return kusy


def dekodovat(literal):
    return bytes(literal, "utf-8").decode("unicode_escape").encode("latin-1").decode("utf-8")


def texty(zdroj):
    """(text, where) of every literal that can reach a log line."""
    nalezene = []
    for soubor in ZDROJE:
        cesta = zdroj / soubor
        text = bez_komentaru(cesta.read_text(encoding="utf-8"))
        for pozice, prikaz in prikazy(text):
            radek = text.count("\n", 0, pozice + len(prikaz) - len(prikaz.lstrip())) + 1
            if JEN_JINDE.search(prikaz) or NASTAVENI.search(prikaz):
                continue
            stavi_radek = bool(RADEK.search(prikaz))
            for m in LITERAL.finditer(prikaz):
                if not m.group(1) and not stavi_radek:
                    continue
                t = dekodovat(m.group(2))
                if t not in NE_V_LOGU and re.search(r"[^\W\d_]", t):  # a letter: the dots and brackets alone say nothing
                    nalezene.append((t, f"{soubor}:{radek}"))
    return nalezene


def zapisovatele(zdroj):
    """Files of the program that call Log_Zapsat."""
    vysledek = set()
    for slozka in SLOZKY:
        for f in sorted((zdroj / slozka).glob("*.cpp")):
            if f.name.startswith("Logovani"):
                continue
            if re.search(r"Log_Zapsat(_Opakovane)?\s*\(", bez_komentaru(f.read_text(encoding="utf-8"))):
                vysledek.add(f"{slozka}/{f.name}")
    return vysledek


def chybejici(nalezene, katalog):
    return [(t, kde) for t, kde in nalezene if t not in katalog]


def main():
    zdroj = pathlib.Path(sys.argv[1])
    katalog_cesta = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else zdroj / "docs" / "radky_logu.md"
    katalog = katalog_cesta.read_text(encoding="utf-8")
    selhani = 0
    mimo = zapisovatele(zdroj) - set(ZDROJE)
    for f in sorted(mimo):
        print(f"{f} writes log lines but is not among the checked sources (ZDROJE)")
        selhani = 1
    nalezene = texty(zdroj)
    for soubor in ZDROJE:
        if not any(kde.startswith(soubor + ":") for _, kde in nalezene):
            print(f"{soubor}: no text found; has the way texts are written changed?")
            selhani = 1
    for t, kde in chybejici(nalezene, katalog):
        print(f"{kde}: not in {katalog_cesta.name}: {t!r}")
        selhani = 1
    # The check itself: without the line of a changed record, its text is missed.
    znamy = " se mezitím změnil, nic neukončuji..."
    bez = "\n".join(r for r in katalog.splitlines() if znamy not in r)
    if not any(t == znamy for t, _ in chybejici(nalezene, bez)):
        print(f"the check does not notice a missing line ({znamy!r})")
        selhani = 1
    if not selhani:
        print(f"{len(set(t for t, _ in nalezene))} texts of {len(ZDROJE)} files, all in {katalog_cesta.name}")
    return selhani


if __name__ == "__main__":
    sys.exit(main())
