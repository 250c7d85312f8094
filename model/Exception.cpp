/*
 * Formats the two coordinates into the message first, because std::runtime_error takes its text
 * only when the base class is constructed.
 */
#include "model/Exception.h"

#include <cstdio>

namespace korvel {

namespace {

std::string rangeMessage(std::int32_t x, std::int32_t y)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "Range error [X=%d, Y=%d]", static_cast<int>(x),
                  static_cast<int>(y));
    return buffer;
}

} // namespace

ERangeError::ERangeError(std::int32_t x, std::int32_t y)
    : Exception(rangeMessage(x, y))
{
}

} // namespace korvel
