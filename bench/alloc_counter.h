// Counts the program's heap allocations, so that benchmarks can show that a path
// allocates nothing.
#pragma once

#include <cstddef>

namespace bench {
std::size_t AllocationCount();
}
