#pragma once

#include "core/linux/FileDescriptor.h"
#include "core/linux/PendingName.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <sys/types.h>

namespace nomer {

// The new file while it is made: unnamed in the folder where the filesystem allows it (nothing of it can then
// be left behind), else under a temporary name. Modelled on systemd's open_tmpfile_linkable and link_tmpfile.
// Failures are thrown as SaveFailure.
class NewFile {
public:
    // SaveStep::Create with EPERM where the folder keeps every name and the file could only be made named.
    explicit NewFile(int folder);

    int Descriptor() const { return file_.Get(); }
    // Writes all the bytes and flushes them to the disk.
    void Write(std::span<const std::uint8_t> bytes);
    // Gives the file the name where nothing has it; false where something has it by now.
    bool TakeNewName(const std::string& name);
    // Puts the file in the place of the file that has the name.
    void TakePlaceOf(const std::string& name);

private:
    int Link(const std::string& name);
    void TakeTemporaryName();

    int folder_;
    FileDescriptor file_;
    std::optional<PendingName> pending_;
    bool linkByDescriptorRefused_ = false;
};

// Append-only and immutable folders refuse to remove names: a temporary name there could never be removed.
bool FolderKeepsEveryName(int folder);

// Flushes the folder's entries to the disk, where the folder allows it.
void FlushFolder(int folder);

// Writes all the bytes into the file from offset at; returns 0 or the error.
int WriteAll(int file, std::span<const std::uint8_t> bytes, off_t at = 0);

} // namespace nomer
