#pragma once
// The sample bytes of one recording, owned by a sound slot: contents not
// cleared, storage kept for the next recording that fits it, else one
// allocation at the new recording's size.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

class SampleBuffer {
public:
    SampleBuffer() = default;
    SampleBuffer(SampleBuffer&& other) noexcept
        : bytes(std::move(other.bytes)),
          count(std::exchange(other.count, 0)),
          capacity(std::exchange(other.capacity, 0))
    {
    }
    SampleBuffer& operator=(SampleBuffer&& other) noexcept
    {
        bytes = std::move(other.bytes);
        count = std::exchange(other.count, 0);
        capacity = std::exchange(other.capacity, 0);
        return *this;
    }

    // A recording's byte count is a signed 32-bit value.
    static constexpr size_t kMaxBytes = 0x7FFFFFFF;

    // Room for n bytes, in the storage held when it is large enough. False,
    // leaving the buffer empty and holding nothing, when n is too large or
    // memory is short.
    bool Allocate(size_t n)
    {
        count = 0;
        if (n > kMaxBytes) {
            Release();
            return false;
        }
        if (n > capacity) {
            Release();
            bytes.reset(new (std::nothrow) uint8_t[n]);
            if (!bytes)
                return false;
            capacity = n;
        }
        count = static_cast<int32_t>(n);
        return true;
    }

    // Empty; the storage stays for the next recording.
    void Clear() { count = 0; }

    // Empty; the storage stays only while it holds at most keepBytes.
    void Trim(size_t keepBytes)
    {
        count = 0;
        if (capacity > keepBytes)
            Release();
    }

    void Release()
    {
        bytes.reset();
        count = 0;
        capacity = 0;
    }

    uint8_t* Data() { return bytes.get(); }
    const uint8_t* Data() const { return bytes.get(); }
    int32_t Count() const { return count; }
    size_t Capacity() const { return capacity; }
    bool IsEmpty() const { return count == 0; }

private:
    std::unique_ptr<uint8_t[]> bytes;
    int32_t count = 0;
    size_t capacity = 0;
};
