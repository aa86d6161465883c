#include "AllocationGuard.h"

#include <cerrno>
#include <cstddef>

// Every heap allocation in the process ends in the C allocator: the standard
// library's operators new and delete call malloc and free, and JUCE's
// HeapBlock (behind AudioBuffer, MemoryBlock and the like) calls malloc,
// calloc, realloc and free directly. This binary replaces those entry points
// with counting ones that hand the work to the C library's own allocator, so
// an allocation by any route is seen. Under a sanitizer, which brings its own
// allocator, the sanitizer's allocation hooks see the same.

namespace
{
thread_local bool counting = false;
thread_local long allocationCount = 0;
thread_local long releaseCount = 0;

void countAllocation() noexcept
{
    if (counting)
        ++allocationCount;
}

void countRelease (void* p) noexcept
{
    if (p != nullptr && counting)
        ++releaseCount;
}
} // namespace

#ifdef ORVI_SANITIZED_ALLOCATOR
#include <sanitizer/allocator_interface.h>

namespace
{
void onAllocation (const volatile void*, std::size_t) { countAllocation(); }
void onRelease (const volatile void* p) { countRelease (const_cast<void*> (p)); }
[[maybe_unused]] const int hooksInstalled = __sanitizer_install_malloc_and_free_hooks (onAllocation, onRelease);
} // namespace
#else
extern "C"
{
void* __libc_malloc (std::size_t) noexcept;
void* __libc_calloc (std::size_t, std::size_t) noexcept;
void* __libc_realloc (void*, std::size_t) noexcept;
void* __libc_memalign (std::size_t, std::size_t) noexcept;
void __libc_free (void*) noexcept;
}


extern "C"
{
void* malloc (std::size_t size) noexcept
{
    countAllocation();
    return __libc_malloc (size);
}

void* calloc (std::size_t count, std::size_t size) noexcept
{
    countAllocation();
    return __libc_calloc (count, size);
}

// Growing, shrinking or moving a block counts as an allocation.
void* realloc (void* p, std::size_t size) noexcept
{
    countAllocation();
    return __libc_realloc (p, size);
}

void* memalign (std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

void* aligned_alloc (std::size_t alignment, std::size_t size) noexcept
{
    countAllocation();
    return __libc_memalign (alignment, size);
}

int posix_memalign (void** result, std::size_t alignment, std::size_t size) noexcept
{
    if (alignment % sizeof (void*) != 0 || (alignment & (alignment - 1)) != 0)
        return EINVAL;

    countAllocation();
    void* p = __libc_memalign (alignment, size);
    if (p == nullptr)
        return ENOMEM;

    *result = p;
    return 0;
}

void free (void* p) noexcept
{
    countRelease (p);
    __libc_free (p);
}
}
#endif

AllocationCounter::AllocationCounter()
{
    allocationCount = 0;
    releaseCount = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter() { counting = false; }
long AllocationCounter::allocations() const { return allocationCount; }
long AllocationCounter::releases() const { return releaseCount; }
