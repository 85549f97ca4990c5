#pragma once
// Watches the nothrow array allocations the code under test makes (the form
// the WAV reader and the sample buffer use), so a test can tell that a size
// read from a file was refused before anything of that size was allocated.

#include <cstddef>

class AllocationProbe {
public:
    AllocationProbe();
    ~AllocationProbe();
    AllocationProbe(const AllocationProbe&) = delete;
    AllocationProbe& operator=(const AllocationProbe&) = delete;

    // The largest size asked for while this probe was alive.
    size_t Largest() const;
};
