#pragma once

#include <cstdint>
#include <string>

// Creates a new file that only the current user can read and write, for data
// such as a connection file with a protected password in a shared temporary
// folder. Never opens an existing file and never follows a symbolic link.
// On Windows the file takes the folder's own security, which in the user's
// temporary folder admits the user (and the system's administrators) only.
//
// path: the full path as UTF-16 code units. Returns a C run-time file
// descriptor open for writing (the caller closes it), or -1 with error set
// to the system's error code.
int createPrivateFile(const std::u16string &path, std::uint32_t &error);
