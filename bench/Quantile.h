#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace korvel {

// The q-quantile of the values (0 the least, 0.5 the median, 1 the greatest),
// interpolated between the two nearest.
inline double quantile(std::vector<double> values, double q)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const double at = q * static_cast<double>(values.size() - 1);
    const auto below = static_cast<std::size_t>(at);
    const std::size_t above = std::min(below + 1, values.size() - 1);
    return values[below] + (at - static_cast<double>(below)) * (values[above] - values[below]);
}

} // namespace korvel
