#pragma once
// What a call needs in memory, measured against what the process may use, so
// that a design the search cannot hold is refused before anything is built.
#include "RunControl.h"

#include <cstdint>
#include <string>

namespace lattix {

// Bytes the call holds at its peak: the design arrays, the largest stage and the
// listing. Saturates at UINT64_MAX instead of wrapping.
uint64_t memoryNeed(const StagePlan& plan, const TDesignStruct& record);

// Bytes a call may hold: three quarters of the least of the machine's memory,
// the process's address-space and data limits and its control group's limit.
uint64_t memoryBudget();

// Empty when the need fits the budget, else the message for the caller.
std::string checkMemory(const StagePlan& plan, const TDesignStruct& record, uint64_t budget);

} // namespace lattix
