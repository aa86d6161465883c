#pragma once

// Counts heap allocations and releases made on the calling thread while an
// AllocationCounter is alive. The test binary replaces the global operator
// new and delete to make this possible (AllocationGuard.cpp).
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
