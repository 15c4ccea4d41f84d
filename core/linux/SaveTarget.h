#pragma once

#include "core/linux/FileDescriptor.h"

#include <sys/stat.h>

#include <string>

namespace nomer {

// Where a save goes, as the kernel finds it.
struct SaveTarget {
    FileDescriptor folder; // the folder that holds the name
    std::string name;
    FileDescriptor file;     // the existing file, open for writing; not open where nothing has the name yet
    struct stat status = {}; // the file's, while it is open
    bool located = false;    // folder and name are known to hold that very file
};

// Follows the path as the kernel does, and opens the file at its end the way a shell's ">" opens it, so that
// the kernel's protections (fs.protected_symlinks, fs.protected_regular, its limit on links) apply. Fails in
// SaveStep::Create where the kernel refuses, or the path ends in a folder, a device, a pipe.
SaveTarget OpenTarget(const std::string& path);

// What OpenTarget does once it has the folder: looks at what has the name now, with the same checks, and opens
// it. Also for a name that was free and has been taken since (by another save, or a link someone put there).
void OpenName(SaveTarget& target);

// Opens the file that has the target's name now, for writing: the one found there first, or the one that
// another save has just made. Fails in SaveStep::Create where it is no regular file, or the kernel refuses.
void OpenExisting(SaveTarget& target);

} // namespace nomer
