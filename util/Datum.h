#pragma once
// Date-time values are day counts from 1899-12-30 (whole part days, fraction time).

#include <cstdint>
#include <functional>
#include <string>

using TDatumCas = double;

// Current local date and time, milliseconds included. Tests may replace the clock.
TDatumCas Ted();
void Nastavit_Hodiny(std::function<TDatumCas()> Hodiny);  // empty restores the real clock
// A day or time that does not exist (30 February, hour 24, ...) gives 0.
TDatumCas Kodovat_DatumCas(int Rok, int Mesic, int Den, int Hodina, int Minuta, int Sekunda,
                           int Milisekunda);
void Dekodovat_DatumCas(TDatumCas Hodnota, int& Rok, int& Mesic, int& Den, int& Hodina,
                        int& Minuta, int& Sekunda, int& Milisekunda);

std::string DatumCas_Na_Text(TDatumCas Hodnota);
std::string Datum_Na_Text(TDatumCas Datum);
std::string Normalizovat_Datum(const std::string& Text);
std::string Cas_Na_Text(TDatumCas Cas);
void Rozdelit_DatumCas(TDatumCas Hodnota, TDatumCas& Dny, TDatumCas& Cas);
TDatumCas Cas_Z_Textu(const std::string& Text);
void Rozlozit_Cas(TDatumCas Cas, int& Hodina, int& Minuta, int& Sekunda);
int32_t Cas_Na_Sekundy(TDatumCas Cas);
