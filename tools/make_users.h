// make-users' work, once started: the command line read and the user file
// written. It reaches the disk only through `disk`.
#ifndef ORVALMERE_TOOLS_MAKE_USERS_H_
#define ORVALMERE_TOOLS_MAKE_USERS_H_

#include "platform/disk.h"

// Does what the command line `argv` asks. Returns the exit status: 0, 1
// after one line on standard error saying why the file was not made, or 2
// for a command line it cannot take.
int makeUsers(Disk& disk, int argc, char** argv);

#endif  // ORVALMERE_TOOLS_MAKE_USERS_H_
