// Order statistics of timing samples, shared by the benchmark programs.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace benchstats {

// The q-quantile (0..1) of the samples, nearest rank; 0 for none.
inline double Quantile(std::vector<double> v, double q) {
    if (v.empty())
        return 0.0;
    const auto at = v.begin() + std::ptrdiff_t(double(v.size() - 1) * q + 0.5);
    std::nth_element(v.begin(), at, v.end());
    return *at;
}

inline double Median(std::vector<double> v) {
    return Quantile(std::move(v), 0.5);
}

} // namespace benchstats
