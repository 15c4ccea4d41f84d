#pragma once

// FileDescriptor: owns one open file descriptor and closes it once.

#include "core/UniqueDescriptor.h"

#include <unistd.h>

namespace nomer {

struct DescriptorCloser {
    using Value = int;
    static constexpr int None() { return -1; }
    int Close(int descriptor) const { return ::close(descriptor); }
};

using FileDescriptor = UniqueDescriptor<DescriptorCloser>;

} // namespace nomer
