#pragma once

// Step 4 of the README's order (What "drive C:" means on Linux), where no identity can be read: the kernel's own
// ID of the filesystem.

#include <cstdint>
#include <string>

namespace nomer {

// The kernel's ID of the filesystem at path: on ntfs3 the serial's low half, otherwise the two words of the ID
// XORed. Throws Error when even that fails, or when the ID is zero (FUSE and others have none): a number is
// never made up. On a FUSE or network root this asks its daemon or server, which may not answer.
std::uint32_t SerialFromStatfs(const std::string& path);

} // namespace nomer
