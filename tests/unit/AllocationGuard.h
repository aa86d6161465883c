#pragma once

// Defined in builds whose sanitizer brings its own allocator: it counts
// allocations through its hooks, and holds freed memory in a quarantine, so
// resident memory says little about what the code itself holds.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    #define ORVI_SANITIZED_ALLOCATOR 1
#elif defined (__has_feature)
    #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
        #define ORVI_SANITIZED_ALLOCATOR 1
    #endif
#endif

// Counts heap allocations and releases made on the calling thread while an
// AllocationCounter is alive, whether they come through operator new or
// straight from malloc and its kin (as JUCE's HeapBlock does). The test binary
// replaces the C allocator's entry points to make this possible
// (AllocationGuard.cpp).
class AllocationCounter
{
public:
    AllocationCounter();
    ~AllocationCounter();

    long allocations() const;
    long releases() const;

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;
};
