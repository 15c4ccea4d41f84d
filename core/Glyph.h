#pragma once

#include <cstdint>
#include <vector>

namespace nomer {

// A rendered glyph: 8-bit coverage, placed relative to the pen on the baseline.
struct Glyph {
    int advance = 0;
    int left = 0;
    int top = 0;
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;
};

} // namespace nomer
