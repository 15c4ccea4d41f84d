#pragma once

// What a file that replaces another by rename takes from it besides the bytes, so that it is all the old one was.

#include <sys/stat.h>

namespace nomer {

// Gives the new file everything the original is besides its bytes: owner, group, mode, extended attributes
// (ACLs among them), the inode flags chattr sets and the project ID. False where any of them can't be kept
// (another user's file saved by a user, a flag only a privileged process may set, ...): the file is then
// written in place instead.
bool TakeIdentity(int file, int original, const struct stat& identity);

} // namespace nomer
