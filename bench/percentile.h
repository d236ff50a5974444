#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

// The value below which `fraction` of the samples lie (0.5: the median); 0 for no samples.
inline double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(fraction * double(values.size())))];
}
