#pragma once
// The permissions a program gives a file it makes for the user: what the
// user's umask leaves of 0666. A file written through a temporary file gets
// its mode set explicitly (fchmod ignores the umask), so the umask has to be
// asked for.

#include <sys/types.h>

namespace NewFileMode {

// 0666 less the process's umask.
mode_t forUserFile();

} // namespace NewFileMode
