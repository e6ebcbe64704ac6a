// StableSort: a stable sort for the short lists the per-frame passes order (cameras, canvases, ray
// hits): an insertion sort in place up to 32 elements, which needs no buffer, so a steady frame does
// not allocate; longer lists go to std::stable_sort. Equal elements keep their order either way, so
// the result is the same as std::stable_sort's.
#pragma once

#include <algorithm>
#include <iterator>
#include <utility>

namespace kest {

template <typename It, typename Less>
void StableSort(It first, It last, Less less) {
    constexpr std::ptrdiff_t InsertionLimit = 32;
    if (std::distance(first, last) > InsertionLimit) {
        std::stable_sort(first, last, less);
        return;
    }
    if (first == last) return;
    for (It i = std::next(first); i != last; ++i) {
        auto moving = std::move(*i);
        It j = i;
        for (; j != first && less(moving, *std::prev(j)); --j) *j = std::move(*std::prev(j));
        *j = std::move(moving);
    }
}

}  // namespace kest
