#pragma once

#include <atomic>
#include <cstdint>

// Counts heap allocations and frees (malloc and free, so operator new and delete too) made by a thread
// while it has counting switched on. Linking it in takes over the allocator hooks of the whole binary.
namespace AllocationCounter
{
void armThisThread(bool armed);
int64_t allocations();
int64_t frees();
void reset();

// Counts for the enclosing scope on this thread.
struct Armed
{
    Armed() { armThisThread(true); }
    ~Armed() { armThisThread(false); }
    Armed(const Armed&) = delete;
    Armed& operator=(const Armed&) = delete;
};
} // namespace AllocationCounter
