#pragma once

#include <stdexcept>
#include <string>

namespace korvel {

// The general exception of the program: its message is what the error box shows.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace korvel
