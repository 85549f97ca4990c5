/*
 * Implements PortAudio's C calls over one process-wide State, so that a test can script devices
 * and errors and then drive a stream's callback itself. The fakepa functions set the outcomes; the
 * Pa_ calls read them under the lock and, apart from Pa_GetErrorText and Pa_GetHostApiInfo, leave
 * a Call in the log. An opened FakeStream is owned by the map in State, and its address serves as
 * the handle. Blocks go through RunOne, from the test or from RunThread, and a stream's end goes
 * through AnnounceEnd. The lock is not held while a callback or a join runs, so a callback may
 * itself enter a Pa_ function.
 */
#include "FakePortAudio.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// Marks the bytes around the callback's buffer, to catch writes past its end.
constexpr uint8_t kGuardByte = 0xA5;
// The check reaches this far past the end; a write that lands farther out is outside the vector
// and is not detected.
constexpr size_t kGuardBytes = 64;
// What the buffer holds before the callback runs, so unwritten bytes show.
constexpr uint8_t kUnwrittenByte = 0xCD;
constexpr double kStreamTimeOrigin = 1.0;

// active and abortRequested are atomic because the test's thread and the stream's own thread both
// use them. time is plain, so one thread at a time may run blocks.
struct FakeStream {
    fakepa::OpenParameters params;
    PaStreamCallback* callback = nullptr;
    PaStreamFinishedCallback* finished = nullptr;
    size_t frameBytes = 0;
    std::atomic<bool> active{false};
    std::atomic<bool> abortRequested{false};
    double time = kStreamTimeOrigin;
    // Stays joinable after RunThread has returned. Destroying or overwriting a joinable
    // std::thread terminates the process, so JoinThread has to come before a restart or an erase.
    std::thread thread;
};

// The lock guards these members, not the fields of a FakeStream. It is not recursive: Record, Find
// and TakeError take it themselves and must not be called with it held.
struct State {
    std::mutex lock;
    PaError initResult = paNoError;
    bool initialized = false;
    std::vector<fakepa::Device> devices;
    // Parallel to devices, with name pointers into its strings, so the two have to change
    // together.
    std::vector<PaDeviceInfo> infos;
    PaDeviceIndex defaultOutput = paNoDevice;
    PaHostApiTypeId hostApiType = paMME;
    PaHostApiInfo hostApiInfo{};
    // One-shot errors: the call that takes one puts paNoError back.
    PaError nextOpenError = paNoError;
    PaError nextStartError = paNoError;
    PaError nextAbortError = paNoError;
    PaError nextCloseError = paNoError;
    bool threaded = false;
    std::vector<fakepa::Call> calls;
    std::map<PaStream*, std::unique_ptr<FakeStream>> streams;
    PaStream* lastOpened = nullptr;
};

// Never destroyed: the sound system terminates PortAudio at process exit,
// after other statics may be gone.
State& S()
{
    static State* state = new State;
    return *state;
}

PaError Record(fakepa::Call call)
{
    std::lock_guard guard(S().lock);
    S().calls.push_back(call);
    return call.result;
}

// Looks the handle up without dereferencing it, so a null or closed handle gives null. The result
// is used after the lock is released, so no other thread may close the stream meanwhile.
FakeStream* Find(PaStream* stream)
{
    std::lock_guard guard(S().lock);
    auto it = S().streams.find(stream);
    return it == S().streams.end() ? nullptr : it->second.get();
}

// A result of 0 marks an unsupported format, which Pa_OpenStream refuses. The whole value is
// compared, so a format combined with the paNonInterleaved flag gives 0 too.
size_t SampleBytes(PaSampleFormat format)
{
    switch (format) {
    case paFloat32: return 4;
    case paInt32: return 4;
    case paInt24: return 3;
    case paInt16: return 2;
    case paInt8: return 1;
    case paUInt8: return 1;
    default: return 0;
    }
}

// The caller holds the lock. Pointers that Pa_GetDeviceInfo gave out earlier are invalid
// afterwards.
void RebuildInfos(State& s)
{
    s.infos.clear();
    for (const fakepa::Device& d : s.devices) {
        PaDeviceInfo info{};
        info.structVersion = 2;
        info.name = d.name.c_str();
        info.hostApi = d.hostApi;
        info.maxInputChannels = d.maxInputChannels;
        info.maxOutputChannels = d.maxOutputChannels;
        info.defaultLowInputLatency = d.defaultLowInputLatency;
        info.defaultLowOutputLatency = d.defaultLowOutputLatency;
        info.defaultHighInputLatency = d.defaultHighInputLatency;
        info.defaultHighOutputLatency = d.defaultHighOutputLatency;
        info.defaultSampleRate = d.defaultSampleRate;
        s.infos.push_back(info);
    }
}

// PortAudio announces the end while the stream still counts as active.
void AnnounceEnd(PaStream* handle, FakeStream& stream)
{
    if (stream.finished)
        stream.finished(stream.params.userData);
    // Cleared last: whoever sees active turn false knows that the finished callback has returned.
    stream.active.store(false);
    (void)handle;
}

// Runs the callback once on a fresh guarded buffer. An inactive stream gives the default Block,
// with result -1 and no output, and its callback is not called.
fakepa::Block RunOne(PaStream* handle, FakeStream& stream, const PaStreamCallbackTimeInfo* time)
{
    fakepa::Block block;
    if (!stream.active.load())
        return block;
    const unsigned long frames = stream.params.framesPerBuffer;
    // Two channels of paInt16 make 4 bytes a frame, so 256 frames take 1024 bytes and the vector
    // below holds 1088 with the guard.
    const size_t bytes = frames * stream.frameBytes;
    std::vector<uint8_t> buffer(bytes + kGuardBytes, kUnwrittenByte);
    std::fill(buffer.begin() + static_cast<long>(bytes), buffer.end(), kGuardByte);

    PaStreamCallbackTimeInfo autoTime{};
    autoTime.currentTime = stream.time;
    autoTime.outputBufferDacTime = stream.time;
    block.result = stream.callback(nullptr, buffer.data(), frames, time ? time : &autoTime, 0,
                                   stream.params.userData);
    // Moves on even when the caller supplied its own time. 441 frames at 44100 Hz take a new
    // stream from 1.0 to 1.01.
    stream.time += static_cast<double>(frames) / stream.params.sampleRate;

    // Has to look before the resize cuts the guard off. A stray write of the guard value itself
    // goes unnoticed.
    block.overrun = std::any_of(buffer.begin() + static_cast<long>(bytes), buffer.end(),
                                [](uint8_t b) { return b != kGuardByte; });
    buffer.resize(bytes);
    block.output = std::move(buffer);
    // paComplete and paAbort are treated alike: the stream ends right after this block, whose
    // output is still returned.
    if (block.result != paContinue)
        AnnounceEnd(handle, stream);
    return block;
}

// Runs blocks back to back, not at playback speed, and drops their output. When the callback ends
// the stream, RunOne has already announced it, so the early return avoids a second announcement.
void RunThread(PaStream* handle, FakeStream* stream)
{
    while (stream->active.load() && !stream->abortRequested.load()) {
        if (RunOne(handle, *stream, nullptr).result != paContinue)
            return;
        std::this_thread::yield();
    }
    // Still active here means that an abort request ended the loop, so the end has yet to be
    // announced, on this thread.
    if (stream->active.load())
        AnnounceEnd(handle, *stream);
}

// A thread cannot join itself, so a call from the stream's own callback skips the join. With no
// thread, or one already joined, nothing happens, so repeated calls do no harm.
void JoinThread(FakeStream& stream)
{
    if (stream.thread.joinable() && stream.thread.get_id() != std::this_thread::get_id())
        stream.thread.join();
}

PaError AbortInternal(PaStream* handle, FakeStream& stream)
{
    if (stream.thread.joinable()) {
        // Read before the join, because the thread clears active on its way out and a successful
        // abort would then be reported as paStreamIsStopped.
        const bool wasActive = stream.active.load();
        // Must precede the join, which would otherwise wait for as long as the callback answers
        // paContinue.
        stream.abortRequested.store(true);
        JoinThread(stream);
        return wasActive ? paNoError : paStreamIsStopped;
    }
    if (!stream.active.load())
        return paStreamIsStopped;
    // As on ALSA: the end is announced on the caller's thread, inside the abort.
    AnnounceEnd(handle, stream);
    return paNoError;
}

// Reads and clears the chosen error in one locked step, so it is delivered once.
PaError TakeError(PaError State::*which)
{
    std::lock_guard guard(S().lock);
    return std::exchange(S().*which, paNoError);
}

}  // namespace

namespace fakepa {

// Open streams stay in the map and still count in OpenStreams; a test has to close its own.
void Reset()
{
    std::lock_guard guard(S().lock);
    State& s = S();
    s.initResult = paNoError;
    s.devices.clear();
    s.infos.clear();
    s.defaultOutput = paNoDevice;
    s.hostApiType = paMME;
    s.nextOpenError = paNoError;
    s.nextStartError = paNoError;
    s.nextAbortError = paNoError;
    s.nextCloseError = paNoError;
    s.threaded = false;
    s.calls.clear();
    s.lastOpened = nullptr;
}

void SetInitResult(PaError result)
{
    std::lock_guard guard(S().lock);
    S().initResult = result;
}

void SetDevices(std::vector<Device> devices)
{
    std::lock_guard guard(S().lock);
    S().devices = std::move(devices);
    RebuildInfos(S());
}

void SetHostApiType(PaHostApiTypeId type)
{
    std::lock_guard guard(S().lock);
    S().hostApiType = type;
}

// The index is not checked against the devices, so a test can name one that does not exist.
void SetDefaultOutput(PaDeviceIndex index)
{
    std::lock_guard guard(S().lock);
    S().defaultOutput = index;
}

void FailNextOpen(PaError error)
{
    std::lock_guard guard(S().lock);
    S().nextOpenError = error;
}

// A start of an unknown or already active stream fails before it looks at this error and leaves it
// pending.
void FailNextStart(PaError error)
{
    std::lock_guard guard(S().lock);
    S().nextStartError = error;
}

void FailNextAbort(PaError error)
{
    std::lock_guard guard(S().lock);
    S().nextAbortError = error;
}

void FailNextClose(PaError error)
{
    std::lock_guard guard(S().lock);
    S().nextCloseError = error;
}

// Read when a stream starts; one already running keeps the mode it started in.
void SetThreaded(bool threaded)
{
    std::lock_guard guard(S().lock);
    S().threaded = threaded;
}

// Returns a copy, so the caller can walk it without the lock while further calls are logged.
std::vector<Call> Calls()
{
    std::lock_guard guard(S().lock);
    return S().calls;
}

std::vector<std::string> CallNames()
{
    std::vector<std::string> names;
    for (const Call& call : Calls())
        names.push_back(call.name);
    return names;
}

int CountCalls(const std::string& name)
{
    const auto calls = Calls();
    return static_cast<int>(
        std::count_if(calls.begin(), calls.end(), [&](const Call& c) { return c.name == name; }));
}

bool IsInitialized()
{
    std::lock_guard guard(S().lock);
    return S().initialized;
}

int OpenStreams()
{
    std::lock_guard guard(S().lock);
    return static_cast<int>(S().streams.size());
}

PaStream* LastOpened()
{
    std::lock_guard guard(S().lock);
    return S().lastOpened;
}

// An unknown handle gives result -1, as an inactive stream does. Not to be used while the stream's
// own thread is running blocks, since both would change its time.
Block RunBlock(PaStream* handle)
{
    FakeStream* stream = Find(handle);
    return stream ? RunOne(handle, *stream, nullptr) : Block{};
}

Block RunBlock(PaStream* handle, const PaStreamCallbackTimeInfo& time)
{
    FakeStream* stream = Find(handle);
    return stream ? RunOne(handle, *stream, &time) : Block{};
}

// maxBlocks bounds a callback that keeps answering paContinue. One that completes in its third
// block gives 3 with a limit of 10, but 2 with a limit of 2, and the stream is then still active.
int RunToEnd(PaStream* handle, int maxBlocks, std::vector<uint8_t>* output)
{
    FakeStream* stream = Find(handle);
    int run = 0;
    while (stream && stream->active.load() && run < maxBlocks) {
        Block block = RunOne(handle, *stream, nullptr);
        ++run;
        if (output)
            output->insert(output->end(), block.output.begin(), block.output.end());
    }
    return run;
}

// Requests no abort, so it returns once the callback completes or another thread aborts the
// stream.
void Join(PaStream* handle)
{
    if (FakeStream* stream = Find(handle))
        JoinThread(*stream);
}

}  // namespace fakepa

extern "C" {

// initialized is a flag, not a count: one Pa_Terminate undoes several successful calls. A failing
// result leaves the flag as it was.
PaError Pa_Initialize(void)
{
    PaError result;
    {
        std::lock_guard guard(S().lock);
        result = S().initResult;
        if (result == paNoError)
            S().initialized = true;
    }
    return Record({"Pa_Initialize", nullptr, 0, result, {}});
}

PaError Pa_Terminate(void)
{
    // The handles are copied out first because Pa_CloseStream takes the lock and erases from the
    // map being walked.
    std::vector<PaStream*> open;
    {
        std::lock_guard guard(S().lock);
        for (auto& entry : S().streams)
            open.push_back(entry.first);
    }
    for (PaStream* stream : open)
        Pa_CloseStream(stream);
    PaError result;
    {
        std::lock_guard guard(S().lock);
        result = S().initialized ? paNoError : paNotInitialized;
        S().initialized = false;
    }
    return Record({"Pa_Terminate", nullptr, 0, result, {}});
}

const char* Pa_GetErrorText(PaError) { return "fake PortAudio error"; }

PaDeviceIndex Pa_GetDeviceCount(void)
{
    PaDeviceIndex count;
    {
        std::lock_guard guard(S().lock);
        count = S().initialized ? static_cast<PaDeviceIndex>(S().infos.size()) : paNotInitialized;
    }
    Record({"Pa_GetDeviceCount", nullptr, 0, count, {}});
    return count;
}

PaDeviceIndex Pa_GetDefaultOutputDevice(void)
{
    PaDeviceIndex index;
    {
        std::lock_guard guard(S().lock);
        index = S().initialized ? S().defaultOutput : paNoDevice;
    }
    Record({"Pa_GetDefaultOutputDevice", nullptr, 0, index, {}});
    return index;
}

// Non-negative indices share one record, refilled here, so a later call can change what an earlier
// pointer shows.
const PaHostApiInfo* Pa_GetHostApiInfo(PaHostApiIndex hostApi)
{
    std::lock_guard guard(S().lock);
    if (!S().initialized || hostApi < 0)
        return nullptr;
    S().hostApiInfo.structVersion = 1;
    S().hostApiInfo.type = S().hostApiType;
    S().hostApiInfo.name = "fake";
    return &S().hostApiInfo;
}

const PaDeviceInfo* Pa_GetDeviceInfo(PaDeviceIndex device)
{
    const PaDeviceInfo* info = nullptr;
    {
        std::lock_guard guard(S().lock);
        if (S().initialized && device >= 0 && device < static_cast<int>(S().infos.size()))
            info = &S().infos[static_cast<size_t>(device)];
    }
    Record({"Pa_GetDeviceInfo", nullptr, device, info ? paNoError : paInvalidDevice, {}});
    return info;
}

// Collects the parameters before checking them, so a refused open is logged with what it was
// given. The first check that fails decides the result.
PaError Pa_OpenStream(PaStream** stream, const PaStreamParameters* input,
                      const PaStreamParameters* output, double sampleRate,
                      unsigned long framesPerBuffer, PaStreamFlags flags,
                      PaStreamCallback* callback, void* userData)
{
    fakepa::Call call{"Pa_OpenStream", nullptr, 0, paNoError, {}};
    fakepa::OpenParameters& p = call.open;
    p.hasInput = input != nullptr;
    p.sampleRate = sampleRate;
    p.framesPerBuffer = framesPerBuffer;
    p.flags = flags;
    p.hasCallback = callback != nullptr;
    p.userData = userData;
    if (output) {
        p.device = output->device;
        p.channelCount = output->channelCount;
        p.sampleFormat = output->sampleFormat;
        p.suggestedLatency = output->suggestedLatency;
        p.hostApiSpecificInfo = output->hostApiSpecificStreamInfo != nullptr;
        // PortAudio's ALSA stream information, as pa_linux_alsa.h lays it out.
        struct AlsaStreamInfo {
            unsigned long size;
            PaHostApiTypeId hostApiType;
            unsigned long version;
            const char* deviceString;
        };
        const auto* alsa = static_cast<const AlsaStreamInfo*>(output->hostApiSpecificStreamInfo);
        // Size, type and version must match before the string pointer is followed; otherwise
        // alsaDeviceString stays empty.
        if (alsa && alsa->size == sizeof(AlsaStreamInfo) && alsa->hostApiType == paALSA && alsa->version == 1 &&
            alsa->deviceString)
            p.alsaDeviceString = alsa->deviceString;
    }
    // The ALSA string then names the device, and p.device is a negative constant that must not
    // index devices, so the index and channel limit checks are passed over.
    const bool byDeviceString =
        p.device == paUseHostApiSpecificDeviceSpecification && !p.alsaDeviceString.empty();

    std::unique_lock guard(S().lock);
    State& s = S();
    PaError& result = call.result;
    // The order matters: the index is checked before it serves as a subscript for the channel
    // limit. The rate test is negated so that NaN fails as well.
    if (!s.initialized)
        result = paNotInitialized;
    else if (s.nextOpenError != paNoError)
        result = std::exchange(s.nextOpenError, paNoError);
    else if (!output || input)
        result = paInvalidDevice;
    else if (!byDeviceString && (p.device < 0 || p.device >= static_cast<int>(s.devices.size())))
        result = paInvalidDevice;
    else if (p.channelCount <= 0 ||
             (!byDeviceString && p.channelCount > s.devices[static_cast<size_t>(p.device)].maxOutputChannels))
        result = paInvalidChannelCount;
    else if (SampleBytes(p.sampleFormat) == 0)
        result = paSampleFormatNotSupported;
    else if (!(sampleRate > 0))
        result = paInvalidSampleRate;
    else if (p.hostApiSpecificInfo && !byDeviceString)
        result = paIncompatibleHostApiSpecificStreamInfo;
    else if (!callback || !stream)
        result = paBadIODeviceCombination;

    if (result == paNoError) {
        auto created = std::make_unique<FakeStream>();
        created->params = p;
        created->callback = callback;
        created->frameBytes = static_cast<size_t>(p.channelCount) * SampleBytes(p.sampleFormat);
        // Taken before the move, which leaves created empty.
        PaStream* handle = created.get();
        s.streams.emplace(handle, std::move(created));
        s.lastOpened = handle;
        *stream = handle;
        call.stream = handle;
    }
    // Pushed directly, since Record would take the lock that is still held here.
    s.calls.push_back(call);
    return result;
}

// Refused until the thread is joined, not just until the stream is inactive, because RunThread
// reads finished without a lock.
PaError Pa_SetStreamFinishedCallback(PaStream* handle, PaStreamFinishedCallback* finished)
{
    FakeStream* stream = Find(handle);
    PaError result = paNoError;
    if (!stream)
        result = paBadStreamPtr;
    else if (stream->active.load() || stream->thread.joinable())
        result = paStreamIsNotStopped;
    else
        stream->finished = finished;
    return Record({"Pa_SetStreamFinishedCallback", handle, 0, result, {}});
}

PaError Pa_StartStream(PaStream* handle)
{
    FakeStream* stream = Find(handle);
    PaError result = paNoError;
    bool threaded = false;
    {
        std::lock_guard guard(S().lock);
        threaded = S().threaded;
        if (!stream)
            result = paBadStreamPtr;
        else if (stream->active.load())
            result = paStreamIsNotStopped;
        else if (S().nextStartError != paNoError)
            result = std::exchange(S().nextStartError, paNoError);
    }
    if (result == paNoError) {
        // A run that completed by itself leaves its thread joinable, and the assignment below
        // needs it joined.
        JoinThread(*stream);
        // Both flags are set before the thread exists; if it saw active still false, it would
        // leave without running a block.
        stream->abortRequested.store(false);
        stream->active.store(true);
        if (threaded)
            stream->thread = std::thread(RunThread, handle, stream);
    }
    return Record({"Pa_StartStream", handle, 0, result, {}});
}

// Answers 1 or 0 for a known stream, so a logged result of 1 means active, not an error.
PaError Pa_IsStreamActive(PaStream* handle)
{
    FakeStream* stream = Find(handle);
    const PaError result = !stream ? paBadStreamPtr : stream->active.load() ? 1 : 0;
    return Record({"Pa_IsStreamActive", handle, 0, result, {}});
}

PaError Pa_AbortStream(PaStream* handle)
{
    FakeStream* stream = Find(handle);
    // An unknown handle does not use up the pending error, which waits for an abort of a known
    // stream.
    PaError result = stream ? TakeError(&State::nextAbortError) : paBadStreamPtr;
    if (stream && result == paNoError)
        result = AbortInternal(handle, *stream);
    return Record({"Pa_AbortStream", handle, 0, result, {}});
}

PaError Pa_CloseStream(PaStream* handle)
{
    FakeStream* stream = Find(handle);
    if (!stream)
        return Record({"Pa_CloseStream", handle, 0, paBadStreamPtr, {}});
    if (const PaError error = TakeError(&State::nextCloseError); error != paNoError)
        return Record({"Pa_CloseStream", handle, 0, error, {}});
    // Closing an active stream aborts it first, end announcement included.
    AbortInternal(handle, *stream);
    JoinThread(*stream);
    {
        std::lock_guard guard(S().lock);
        // Destroys the FakeStream, so the pointer from Find is dead from here on; the record below
        // uses the handle as a plain value.
        S().streams.erase(handle);
    }
    return Record({"Pa_CloseStream", handle, 0, paNoError, {}});
}

}  // extern "C"
