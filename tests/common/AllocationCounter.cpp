/*
 * Replaces the program's global new and delete with malloc and free, and tallies allocations per
 * thread while at least one counter lives there; a counter reports the tally's growth since its
 * construction, so counters can nest.
 */
#include "common/AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace
{
thread_local long allocations = 0;
thread_local int watching = 0;

void* allocate(std::size_t size)
{
    if (watching > 0)
        ++allocations;
    // malloc(0) may return null, which would look like failure here.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

AllocationCounter::AllocationCounter() : start(allocations)
{
    ++watching;
}

AllocationCounter::~AllocationCounter()
{
    --watching;
}

long AllocationCounter::count() const
{
    return allocations - start;
}

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
