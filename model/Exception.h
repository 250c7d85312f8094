#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace korvel {

// The general exception of the program: its message is what the error box shows.
class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Raised for a cell outside the grid; ordinary use never reaches it.
class ERangeError : public Exception {
public:
    ERangeError(std::int32_t x, std::int32_t y);
};

} // namespace korvel
