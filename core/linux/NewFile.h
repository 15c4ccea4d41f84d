#pragma once

// The new file of a save: made unnamed or under a temporary name, written, and given the target's name.

#include "core/linux/FileDescriptor.h"
#include "core/linux/PendingName.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include <sys/types.h>

namespace nomer {

// The new file while it is made: unnamed in the folder where the filesystem allows it (nothing of it can then
// be left behind), else under a temporary name (a PendingName). Modelled on systemd's open_tmpfile_linkable and
// link_tmpfile. Answers and fails as SaveCalls.h says.
class NewFile {
public:
    // Fails in SaveError::Create with EPERM where the folder keeps every name and the file could only be made
    // named. The mode is the one it is made with (less the umask); a file that is to take another's identity is
    // made 0600, so that nobody else opens it under its temporary name before it has that identity.
    explicit NewFile(int folder, mode_t mode = 0666);

    int Descriptor() const { return file_.Get(); }
    // Writes all the bytes and flushes them to the disk.
    void Write(std::span<const std::uint8_t> bytes);
    // Gives the file the name where nothing has it; false where something has it by now.
    bool TakeNewName(const std::string& name);
    // Puts the file in the place of the file that has the name.
    void TakePlaceOf(const std::string& name);

private:
    bool LinkNewName(const std::string& name);
    void RemoveWhatCameOut(const std::string& name);
    void TakeTemporaryName();
    bool LinkPendingName();
    void ForgetPendingName();

    int folder_;
    FileDescriptor file_;
    std::optional<PendingName> pending_;
    bool linkByDescriptorRefused_ = false;
};

} // namespace nomer
