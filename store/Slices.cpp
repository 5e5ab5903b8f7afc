#include "Slices.h"

#include <algorithm>
#include <thread>

namespace {

// Below this many records starting the threads costs more than they save.
constexpr size_t kSlicedFrom = size_t{1} << 16;

}  // namespace

size_t PassThreads() {
    return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
}

std::vector<size_t> SliceBounds(size_t count) {
    const size_t slices = count < kSlicedFrom ? 1 : PassThreads() * 4;
    std::vector<size_t> bounds(slices + 1);
    for (size_t s = 0; s <= slices; ++s) bounds[s] = count * s / slices;
    return bounds;
}
