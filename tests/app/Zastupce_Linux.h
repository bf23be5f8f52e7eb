#pragma once
// The family's backup application as a stand-in on Linux: a shell script in the program's
// folder, started with its job's name as the family's backup is, that starts its copy
// tool (sleep under the name RoboCopy.exe) as its child.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "common/Pomocnik.h"
#include "util/Rutiny.h"
#include "util/Text.h"

namespace test::hlidac {

// Started while the mark "cekat" lies beside it, the script takes the mark, starts its copy
// tool (with the mark "pres_sh", through a command interpreter it starts; with the file
// "kopie_zdroj" with the folder it names among its parameters), notes both ids
// in beh.txt and hangs; otherwise it runs Jinak (shell lines: a backup started again by
// the watchdog).
inline std::string Skript_Zalohy(const std::string& Jinak) {
  return "#!/bin/sh\n"
         "D=\"$(dirname \"$0\")\"\n"
         "if mv \"$D/cekat\" \"$D/cekat.$$\" 2>/dev/null; then\n"
         "  if [ -e \"$D/pres_sh\" ]; then\n"
         "    sh -c '\"$1/RoboCopy.exe\" 300 & echo $! > \"$1/k.tmp\"; mv \"$1/k.tmp\" \"$1/k.txt\"; "
         "wait' sh \"$D\" &\n"
         "    while [ ! -e \"$D/k.txt\" ]; do sleep 0.05; done; K=$(cat \"$D/k.txt\"); rm \"$D/k.txt\"\n"
         "  elif [ -e \"$D/kopie_zdroj\" ]; then\n"
         // As robocopy is started: the job's source and target among its parameters (the
         // copy tool is then a command interpreter under that name).
         "    \"$D/RoboCopy.exe\" -c 'sleep 300; :' robocopy \"$(cat \"$D/kopie_zdroj\")\" /zaloha/cil & K=$!\n"
         "  else\n"
         "    \"$D/RoboCopy.exe\" 300 & K=$!\n"
         "  fi\n"
         "  echo \"$$ $K\" > \"$D/beh.$$\"; mv \"$D/beh.$$\" \"$D/beh.txt\"\n"
         "  while :; do sleep 1; done\n"
         "fi\n" +
         Jinak;
}

// A hung backup of the job (cp1250) with its copy tool as its child, started from the
// folder Adresar; their ids, which are also added to Procesy (to be killed at the end).
inline std::pair<int64_t, int64_t> Zaseknuta_Zaloha(const std::filesystem::path& Adresar,
                                                    const std::string& Zaloha,
                                                    std::vector<int64_t>& Procesy) {
  std::filesystem::remove(Adresar / "beh.txt");
  Zapsat(Adresar / "cekat", "");
  int64_t Pid = 0;
  EXPECT_TRUE(::Spustit_Program(Utf8_Na_Cp1250((Adresar / "Trivasto.exe").string()),
                              Uvozovat_Parametr(Zaloha), true, Pid));
  Procesy.push_back(Pid);
  for (int i = 0; i < 400 && !std::filesystem::exists(Adresar / "beh.txt"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  int64_t P1 = 0, P2 = 0;
  std::istringstream(Precist(Adresar / "beh.txt")) >> P1 >> P2;
  EXPECT_EQ(P1, Pid) << "the stand-in did not start";
  Procesy.push_back(P2);
  return {P1, P2};
}

}  // namespace test::hlidac
