#pragma once

// The fourth step, where no identity can be read: the kernel's own ID of the filesystem.

#include <cstdint>
#include <string>

namespace nomer {

// The kernel's view of the filesystem at path: on FAT the exact serial, on ntfs3 the serial's low half, otherwise
// the two words of the filesystem ID XORed. Throws Error when even that fails: a number is never made up.
std::uint32_t SerialFromStatfs(const std::string& path);

} // namespace nomer
