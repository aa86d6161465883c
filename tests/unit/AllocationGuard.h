#pragma once

#include "support/SanitizedBuild.h"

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
