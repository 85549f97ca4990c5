#pragma once
// One PortAudio output stream driven by callbacks: the stream object a sound
// slot is built on. Everything here runs on the GUI thread except the two
// trampolines and the callables they call, which run on PortAudio's thread.

#include "SoundSystem.h"

#include <cstdint>
#include <functional>
#include <memory>

// What the data callback gets for one output block.
struct StreamCallbackArgs {
    const void* input = nullptr;
    void* output = nullptr;
    intptr_t data = 0;   // the user value given to Open
    int32_t state = 0;   // the callback's answer: kContinue, kComplete or kAbort
    uint32_t frameCount = 0;
    struct {
        double inputBufferAdcTime = 0;
        double currentTime = 0;
        double outputBufferDacTime = 0;
    } timeInfo;
    uint32_t statusFlags = 0;

    static constexpr int32_t kContinue = 0;
    static constexpr int32_t kComplete = 1;
    static constexpr int32_t kAbort = 2;
};

struct StreamOutput {
    int device = SoundSystem::kNoDevice;
    int channelCount = 0;
    unsigned long sampleFormat = 0;
    double suggestedLatency = 0;
    // Left open once its playback is over, until the next Open (see Rest).
    bool keepWhenIdle = false;
};

class SoundStream {
public:
    using DataCallback = std::function<void(StreamCallbackArgs&)>;
    using FinishedCallback = std::function<void(intptr_t userValue)>;

    static constexpr double kDefaultSampleRate = 44100.0;
    static constexpr unsigned long kFramesPerBuffer = 1024;

    SoundStream();  // the first stream of the process initialises PortAudio
    ~SoundStream();  // aborts and closes an open stream
    SoundStream(const SoundStream&) = delete;
    SoundStream& operator=(const SoundStream&) = delete;

    // Take effect at the next Open.
    void SetDataCallback(DataCallback callback);
    void SetFinishedCallback(FinishedCallback callback);
    void SetSampleRate(double rate) { sampleRate = rate; }
    void SetFlags(unsigned long value) { flags = value; }
    double SampleRate() const { return sampleRate; }

    // Whether a stream of this host API may stay open while it plays
    // nothing: an open MME stream costs CPU under Wine, even stopped.
    static bool KeepsWhenIdle(int hostApi);

    // Closes the stream left open, then Pa_OpenStream and
    // Pa_SetStreamFinishedCallback. False, with no stream, when PortAudio
    // refuses.
    bool Open(intptr_t userValue, const StreamOutput& output);
    bool Start();
    // True while the stream runs and its end has not been announced: the
    // finished callback marks it ended before it calls out, because PortAudio
    // still reports such a stream active.
    bool IsActive() const;
    // Return once PortAudio's thread has stopped calling back. False when
    // PortAudio reports an error: its thread may still be running then.
    // (Aborting a stream that has already stopped is no error.)
    bool Abort();
    // The handle is forgotten either way; after a failed close the callback
    // block is kept alive until PortAudio is terminated.
    bool Close();
    // Once a playback is over: closes the stream unless it was opened to be
    // kept. A kept one is closed by the next Open, right before the new one
    // is opened: on Linux a close and an open far apart (a voice's wait)
    // left the heap fragmented, growing by a few hundred bytes a voice. It is
    // not started again: a stream whose sound server went away while it
    // rested hangs PortAudio's start. False as Close is.
    bool Rest();

    struct UserData;

private:
    void* handle = nullptr;  // PaStream*
    bool keepWhenIdle = false;
    double sampleRate = kDefaultSampleRate;
    unsigned long framesPerBuffer = kFramesPerBuffer;
    unsigned long flags = 0;
    std::shared_ptr<DataCallback> dataCallback;
    std::shared_ptr<FinishedCallback> finishedCallback;
    // Handed to PortAudio as user data; lives as long as the stream.
    std::shared_ptr<UserData> userData;
};
