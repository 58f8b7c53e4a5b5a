#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Starts a program detached from this one: it runs on when this process ends
// and is never waited for by the caller. A program name without a folder is
// looked up the way the system's shell would (PATH on Linux; the program's
// folder, System32 and PATH on Windows). Each argument reaches the program
// exactly as given, spaces, quotes and backslashes included.
//
// Safe to call while other threads run: on Linux the new process does
// nothing but replace itself with the program, so no lock another thread
// held at that instant can stop it.
//
// Returns false, with error set to the system's error code, when the program
// cannot be started (not found, not executable, a 0 code unit in the program
// or an argument).
bool startDetachedProcess(const std::u16string &program,
                          const std::vector<std::u16string> &arguments, std::uint32_t &error);
