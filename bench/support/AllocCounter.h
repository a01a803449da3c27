// Counts every call of the global operator new in this program, so a benchmark
// can report how many allocations one call of the code under test makes.
#pragma once

#include <cstdint>

std::uint64_t AllocationCount();
