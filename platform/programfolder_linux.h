#pragma once

// The program's own folder in the user's data folder: Korvelia/KORVELIA
// under $XDG_DATA_HOME (when absolute) or $HOME/.local/share. The data
// folder is the user's own choice of place and may be reached through links;
// the program's two folders below it are not. Only the Linux platform files
// use it: the data protection key lives there, and the single-instance guard
// when the runtime folder is not the user's own.
#include "platform/unixfd.h"

#include <string>

struct ProgramFolder
{
    std::string path;      // where the folder is, when the data folder is known
    UnixFd fd;             // the folder, or not valid when it could not be had
    bool missing = false;  // not there (and create was not set)
    bool tampered = false; // a folder on the way was open to others' writes
};

// Opens the folder, making the missing ones (mode 0700) when create is set.
// A folder that is not the user's is refused. One that others may enter is
// closed to them when create is set (refused otherwise, so that a reader
// never trusts what such a folder held), and tampered tells whether they
// could have written into it.
ProgramFolder openProgramFolder(bool create);
