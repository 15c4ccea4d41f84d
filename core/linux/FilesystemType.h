#pragma once

#include <sys/statfs.h>

#include <cstdint>

namespace nomer {

// A filesystem's magic number as the kernel defines it, an unsigned 32-bit value. statfs carries it in a signed
// word of the platform's size: on 32-bit systems the numbers above INT_MAX (0xabba1974) arrive negative.
inline std::uint32_t FilesystemType(const struct statfs& filesystem)
{
    return static_cast<std::uint32_t>(filesystem.f_type);
}

} // namespace nomer
