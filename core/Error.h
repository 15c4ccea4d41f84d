#pragma once

#include <stdexcept>

namespace nomer {

// An error whose message is meant for the user: the application-wide error box shows it as it stands.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace nomer
