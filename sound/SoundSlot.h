#pragma once
// One playback slot: plays one recording at a time from memory through its own
// PortAudio output stream and reports the end of each playback.

#include "SampleBuffer.h"

#include <cstdint>
#include <functional>
#include <string>

class SoundSlot {
public:
    SoundSlot();  // the first slot of the process initialises the sound system
    ~SoundSlot();
    SoundSlot(const SoundSlot&) = delete;
    SoundSlot& operator=(const SoundSlot&) = delete;

    // GUI thread. True when the stream was opened and its start requested.
    bool PlayFile(const std::string& path, int tag, int device);
    bool IsPlaying() const;
    void Abort();

    // Runs once on the audio thread when a playback ends (ran out, aborted or
    // closed while active), with the tag given to PlayFile. By then IsPlaying
    // is already false for this slot.
    void SetFinishedCallback(std::function<void(int tag)> callback);

    const SampleBuffer& Samples() const { return samples; }
    int32_t Position() const { return position; }

private:
    SampleBuffer samples;
    int16_t blockAlign = 0;
    int32_t position = 0;
};
