#pragma once
// The progress window of an SQL session: status texts that nest, the program's other
// windows disabled while it exists, and a cancel button guarded by a Yes/No question.
// Everything here does nothing while the session's Zobrazovat_Okno is false.

#include <string>

struct TSQL;

// Pushes a status text and shows it (the first one creates the window).
void SQL_Stav_Zobrazit(TSQL& SQL, const std::string& Text);
// Removes the top status text; the last one destroys the window.
void SQL_Stav_Skryt(TSQL& SQL);
// Makes the window taller and shows the cancel button.
void SQL_Storno_Zobrazit(TSQL& SQL);
// Replaces the text on show without pushing a new one.
void SQL_Stav_Prepsat(TSQL& SQL, const std::string& Text);
// True when the user confirmed the cancellation in the window.
bool SQL_Storno_Pozadovano(const TSQL& SQL);
// Clears a confirmed cancellation.
void SQL_Storno_Zrusit(TSQL& SQL);

// Processes pending window messages (nothing without an application object).
void SQL_Zpracovat_Zpravy();
