#pragma once

#include <cstdint>
#include <string>

// Opens an existing file for reading when it is a plain file on disk, such as
// a configuration document named on the command line. Whatever else the path
// names (a FIFO, a device, a socket, a folder, a pipe) is refused at once and
// never waited on: opening a FIFO for reading would wait for a writer without
// end, and reading a device might never end.
//
// path: the full path as UTF-16 code units. Returns a C run-time file
// descriptor open for reading (the caller closes it), or -1 with error set to
// the system's error code.
int openRegularFile(const std::u16string &path, std::uint32_t &error);
