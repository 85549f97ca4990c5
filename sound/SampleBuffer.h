#pragma once
// The sample bytes of one recording: one allocation at the final size,
// contents not cleared, owned by a sound slot.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

class SampleBuffer {
public:
    SampleBuffer() = default;
    SampleBuffer(SampleBuffer&& other) noexcept
        : bytes(std::move(other.bytes)), count(std::exchange(other.count, 0)) {}
    SampleBuffer& operator=(SampleBuffer&& other) noexcept
    {
        bytes = std::move(other.bytes);
        count = std::exchange(other.count, 0);
        return *this;
    }

    // A recording's byte count is a signed 32-bit value.
    static constexpr size_t kMaxBytes = 0x7FFFFFFF;

    // False, leaving the buffer empty, when n is too large or memory is short.
    bool Allocate(size_t n)
    {
        Release();
        if (n == 0)
            return true;
        if (n > kMaxBytes)
            return false;
        bytes.reset(new (std::nothrow) uint8_t[n]);
        if (!bytes)
            return false;
        count = static_cast<int32_t>(n);
        return true;
    }

    void Release()
    {
        bytes.reset();
        count = 0;
    }

    uint8_t* Data() { return bytes.get(); }
    const uint8_t* Data() const { return bytes.get(); }
    int32_t Count() const { return count; }
    size_t Capacity() const { return static_cast<size_t>(count); }
    bool IsEmpty() const { return count == 0; }

private:
    std::unique_ptr<uint8_t[]> bytes;
    int32_t count = 0;
};
