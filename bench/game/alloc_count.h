// SPDX-License-Identifier: MIT
#pragma once
// Counts every allocation the process makes through operator new (this benchmark replaces the global
// operators). Read the counter before and after the code under test.
#include <cstddef>
#include <cstdint>

namespace bench {
uint64_t allocations();
// While on, each allocation calls allocationSeen() (a place for a debugger's breakpoint).
void traceAllocations(bool on);
void allocationSeen(std::size_t bytes);
}  // namespace bench
