// How many slots of a world array are in use.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>

template <class TRecord, std::size_t N>
int ActiveCount(const std::array<TRecord, N>& Records) {
    return static_cast<int>(
        std::count_if(Records.begin(), Records.end(), [](const TRecord& R) { return R.Active; }));
}
