/*
 * Declares two path checks, one for directories, one for files.
 */
#pragma once
#include <string>

bool Adresar_Existuje(const std::string& Cesta);
bool Soubor_Existuje(const std::string& Cesta);
