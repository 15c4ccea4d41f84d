#pragma once

#include <sys/stat.h>

namespace nomer {

// Whether a new file may take the existing one's place by rename, judged before anything is written: a file
// with one link, in a folder that lets this user replace its name.
bool MayReplaceByRename(int folder, const struct stat& existing);

// Gives the new file everything the original is besides its bytes: owner, group, mode, extended attributes
// (ACLs among them), the inode flags chattr sets and the project ID. False where any of them can't be kept
// (another user's file saved by a user, a flag only a privileged process may set, ...): the file is then
// written in place instead.
bool TakeIdentity(int file, int original, const struct stat& identity);

} // namespace nomer
