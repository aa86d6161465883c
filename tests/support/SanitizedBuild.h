#pragma once

// Defined in builds whose sanitizer brings its own allocator: it counts
// allocations through its hooks, and holds freed memory in a quarantine, so
// resident memory says little about what the code itself holds. Such a
// sanitizer also reserves terabytes of address space for its shadow memory at
// start-up, so a program built with it cannot run under an address-space
// limit.
#if defined (__SANITIZE_ADDRESS__) || defined (__SANITIZE_THREAD__)
    #define ORVI_SANITIZED_ALLOCATOR 1
#elif defined (__has_feature)
    #if __has_feature (address_sanitizer) || __has_feature (thread_sanitizer)
        #define ORVI_SANITIZED_ALLOCATOR 1
    #endif
#endif
