#include "AllocationProbe.h"

#include <atomic>
#include <new>

namespace {

std::atomic<bool> watching{false};
std::atomic<size_t> largest{0};

}  // namespace

AllocationProbe::AllocationProbe()
{
    largest = 0;
    watching = true;
}

AllocationProbe::~AllocationProbe() { watching = false; }

size_t AllocationProbe::Largest() const { return largest; }

// Forwards to the ordinary array form, so delete[] still matches it.
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (watching && size > largest)
        largest = size;
    try {
        return ::operator new[](size);
    } catch (...) {
        return nullptr;
    }
}
