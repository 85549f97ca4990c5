#pragma once
// WAV files for the sound tests: every sample format the slots play, written
// into a test's own directory.

#include "RecordingPrompts.h"
#include "SoundSlot.h"
#include "TempDir.h"
#include "WavBuilder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace soundtest {

using wavbuilder::Bytes;

struct Format {
    const char* name;
    uint16_t tag;  // 1 PCM, 3 float, 0xFFFE extensible
    uint16_t subFormat;  // extensible only
    uint16_t channels;
    uint32_t rate;
    uint16_t bits;
};

inline uint16_t FrameBytes(const Format& f) { return static_cast<uint16_t>(f.channels * (f.bits / 8)); }

// The format chunk as the given format writes it; blockAlign 0xFFFF means
// "derive" (a PCM or float tag can be given another).
inline Bytes FmtOf(const Format& f, uint32_t blockAlign = 0xFFFF)
{
    if (f.tag == 0xFFFE)
        return wavbuilder::FmtExtensible(f.channels, f.rate, f.bits, f.subFormat);
    const uint16_t align = blockAlign == 0xFFFF ? FrameBytes(f) : static_cast<uint16_t>(blockAlign);
    return wavbuilder::Fmt(f.tag, f.channels, f.rate, f.rate * FrameBytes(f), align, f.bits);
}

inline Bytes WaveOf(const Format& f, const Bytes& samples, uint32_t blockAlign = 0xFFFF)
{
    return wavbuilder::Riff("RIFF", "WAVE", {FmtOf(f, blockAlign), wavbuilder::Data(samples)});
}

inline std::string WriteWave(const TempDir& dir, const std::string& name, const Format& f,
                             const Bytes& samples, uint32_t blockAlign = 0xFFFF)
{
    const std::string path = dir.File(name);
    wavbuilder::WriteFile(path, WaveOf(f, samples, blockAlign));
    return path;
}

inline std::string StreamMessage(const std::string& path)
{
    return std::string("\1File opened,\nbut could not open stream for sound file:\n") + path;
}

// A valid file that the slot must refuse with exactly one box, the stream message.
inline ::testing::AssertionResult RefusedWithStreamMessage(SoundSlot& slot, const TempDir& dir,
                                                           int device)
{
    RecordingPrompts prompts;
    const std::string path = WriteWave(dir, "refused.wav", {"", 1, 0, 1, 44100, 16},
                                       wavbuilder::Ramp(64));
    if (slot.PlayFile(path, 1, device))
        return ::testing::AssertionFailure() << "PlayFile succeeded";
    if (prompts.Boxes().size() != 1 || prompts.Boxes()[0].text != StreamMessage(path))
        return ::testing::AssertionFailure() << prompts.Boxes().size() << " boxes, not the stream message";
    if (slot.IsPlaying() || !slot.Samples().IsEmpty())
        return ::testing::AssertionFailure() << "the slot is not empty";
    return ::testing::AssertionSuccess();
}

}  // namespace soundtest
