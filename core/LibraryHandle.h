#pragma once

#include <memory>

namespace nomer {

// Owns one object of a C library and gives it back through the library's own release function once.
template <typename Object, auto Release>
struct ReleaseWith {
    void operator()(Object* object) const { Release(object); }
};

template <typename Object, auto Release>
using LibraryHandle = std::unique_ptr<Object, ReleaseWith<Object, Release>>;

} // namespace nomer
