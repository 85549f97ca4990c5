#pragma once
// A stand-in for libportaudio in unit tests. It implements the Pa_* calls the
// program makes, records each with its parameters, lets a test describe the
// devices and the outcome of initialisation, and runs a started stream's
// callback one block at a time on the test's own thread (or, when asked, on a
// thread of the stream's own, as PortAudio does).

#include <portaudio.h>

#include <cstdint>
#include <string>
#include <vector>

namespace fakepa {

struct Device {
    std::string name;
    int hostApi = 0;
    int maxInputChannels = 0;
    int maxOutputChannels = 2;
    double defaultLowInputLatency = 0.01;
    double defaultLowOutputLatency = 0.01;
    double defaultHighInputLatency = 0.1;
    double defaultHighOutputLatency = 0.1;
    double defaultSampleRate = 44100;
};

struct OpenParameters {
    PaDeviceIndex device = paNoDevice;
    int channelCount = 0;
    PaSampleFormat sampleFormat = 0;
    PaTime suggestedLatency = 0;
    bool hostApiSpecificInfo = false;
    // An ALSA device string given as host API specific information, with
    // the device paUseHostApiSpecificDeviceSpecification.
    std::string alsaDeviceString;
    bool hasInput = false;
    double sampleRate = 0;
    unsigned long framesPerBuffer = 0;
    PaStreamFlags flags = 0;
    bool hasCallback = false;
    void* userData = nullptr;
};

struct Call {
    std::string name;  // "Pa_OpenStream", ...
    PaStream* stream = nullptr;
    int argument = 0;  // the device index of Pa_GetDeviceInfo
    PaError result = paNoError;
    OpenParameters open;  // Pa_OpenStream only
};

struct Block {
    int result = -1;  // the callback's answer; -1 when the stream could not run
    std::vector<uint8_t> output;
    bool overrun = false;  // the callback wrote past the buffer PortAudio gave it
};

// Forgets devices, calls and pending failures and leaves the threaded mode.
// Initialisation state is kept: PortAudio is initialised once per process.
void Reset();
void SetInitResult(PaError result);
void SetDevices(std::vector<Device> devices);
void SetDefaultOutput(PaDeviceIndex index);
// Every host API's type; MME unless a test says otherwise.
void SetHostApiType(PaHostApiTypeId type);
void FailNextOpen(PaError error);
void FailNextStart(PaError error);
// The next abort or close reports the error and leaves the stream as it was:
// still open, still running (PortAudio 19.6 skips the close when its inner
// abort fails).
void FailNextAbort(PaError error);
void FailNextClose(PaError error);
// Started streams run their blocks on a thread of their own until the
// callback completes or the stream is aborted; then they announce their end.
void SetThreaded(bool threaded);

std::vector<Call> Calls();
std::vector<std::string> CallNames();
int CountCalls(const std::string& name);
bool IsInitialized();
int OpenStreams();
PaStream* LastOpened();

// Time seen by the callback: the stream time starts at 1 s and moves on by
// the frames of each block; the DAC time is the stream time.
// One block on the calling thread. When the callback answers complete or
// abort, the stream announces its end (finished callback, PortAudio still
// reporting it active) and becomes inactive.
Block RunBlock(PaStream* stream);
Block RunBlock(PaStream* stream, const PaStreamCallbackTimeInfo& time);
// Runs blocks until the stream is inactive or maxBlocks have run; appends
// every block's bytes to output. Returns the number of blocks run.
int RunToEnd(PaStream* stream, int maxBlocks, std::vector<uint8_t>* output = nullptr);
// Threaded mode: waits until the stream's thread has ended.
void Join(PaStream* stream);

}  // namespace fakepa
