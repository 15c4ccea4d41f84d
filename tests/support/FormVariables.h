#pragma once

// The form description as shell variable assignments, so that the scripts follow it rather than repeat it.

#include <string>

namespace nomer::test {

// "NAME=value" lines: the fitted client size, the picture's bounds, the buttons' middles (at a pixel ratio,
// rounded as the windows round), the colours (as r,g,b and as RRGGBB), the vertical reserve, the captions.
std::string FormVariables(double pixelRatio = 1.0);

} // namespace nomer::test
