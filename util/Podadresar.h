#pragma once
#include <string>

// 0 the directory exists afterwards; 1 empty path; 2 a level could not be made.
int Vytvorit_Podadresar(const std::string& Cesta);
