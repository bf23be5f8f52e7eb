#pragma once
// Programs of this build run by the tests as real processes, and the environment they
// inherit. Linux and Windows each supply these in their own file.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace test {

// Runs Argumenty (argv[0] is the program, UTF-8) in the folder Adresar with its standard
// input empty (or read from the file Vstup) and its standard output and error written into
// the files Vystup and Chyby.
// Waits at most Limit_s; a program still running then is ended. Its exit code; -1 when it
// could not be started or did not end in time.
int Spustit_Program(const std::vector<std::string>& Argumenty, const std::filesystem::path& Adresar,
                    const std::filesystem::path& Vystup, const std::filesystem::path& Chyby,
                    int Limit_s = 120, const std::filesystem::path& Vstup = {});

// Points this process's folder for temporary files (TMPDIR on Linux, TMP on Windows) at
// Slozka; an empty path puts back what the process started with.
void Nastavit_Docasnou_Slozku(const std::filesystem::path& Slozka);

// This process's id, as the system numbers processes.
int64_t Id_Tohoto_Procesu();

}  // namespace test
