/*
 * Counts allocation calls and non-null frees into two process-wide atomic counters, but only on
 * threads that have armed themselves, so a test can measure one thread while others run.
 * Interception is chosen at compile time: sanitizer allocator hooks when a sanitizer is built in,
 * otherwise malloc, calloc, realloc and free defined here and forwarded to glibc's internal entry
 * points; any other platform fails to build.
 */
#include "AllocationCounter.h"

#include <cstddef>
#include <cstdlib>

// Every heap request ends in malloc and free (operator new and delete included), so counting those
// suffices. A sanitizer owns the allocator and offers hooks; elsewhere glibc lets a program wrap its
// allocator under the public names.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer) || __has_feature(address_sanitizer)
#define TOLVANE_SANITIZER_HOOKS 1
#endif
#endif
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define TOLVANE_SANITIZER_HOOKS 1
#endif

#if defined(TOLVANE_SANITIZER_HOOKS)
#include <sanitizer/allocator_interface.h>
#endif

namespace
{
// thread_local, so arming one thread leaves every other thread's calls uncounted.
thread_local bool armed = false;
std::atomic<int64_t> allocationCount{0};
std::atomic<int64_t> freeCount{0};

void noteAllocation()
{
    if (armed)
        ++allocationCount;
}

// Freeing null releases nothing, so it is not counted.
void noteFree(const volatile void* pointer)
{
    if (armed && pointer != nullptr)
        ++freeCount;
}
} // namespace

void AllocationCounter::armThisThread(bool shouldCount)
{
    armed = shouldCount;
}
int64_t AllocationCounter::allocations()
{
    return allocationCount.load();
}
int64_t AllocationCounter::frees()
{
    return freeCount.load();
}

void AllocationCounter::reset()
{
    allocationCount = 0;
    freeCount = 0;
}

#if defined(TOLVANE_SANITIZER_HOOKS)
namespace
{
void onMalloc(const volatile void*, std::size_t)
{
    noteAllocation();
}
void onFree(const volatile void* pointer)
{
    noteFree(pointer);
}
// The initializer runs during static initialization, installing the hooks before main.
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree);
} // namespace
#elif defined(__GLIBC__)
extern "C"
{
    void* __libc_malloc(std::size_t) noexcept;
    void* __libc_calloc(std::size_t, std::size_t) noexcept;
    void* __libc_realloc(void*, std::size_t) noexcept;
    void __libc_free(void*) noexcept;

    void* malloc(std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_calloc(count, size);
    }

    // Each realloc counts as one allocation, whether it grows, shrinks or moves the block.
    void* realloc(void* pointer, std::size_t size) noexcept
    {
        noteAllocation();
        return __libc_realloc(pointer, size);
    }

    void free(void* pointer) noexcept
    {
        noteFree(pointer);
        __libc_free(pointer);
    }
}
#else
#error "No way to count heap use on this platform"
#endif
