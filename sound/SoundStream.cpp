/*
 * Runs one PortAudio output stream from open to close and turns PortAudio's C callbacks into calls
 * on std::function objects. Open packs the current callables and the user value into a UserData
 * block, whose raw address PortAudio hands back to both trampolines on its own thread. Start,
 * Abort and Close then act on the handle from the GUI thread, and the block has to outlive the
 * handle. The two threads meet in the block's ended flag, which makes the end of a playback count
 * once.
 */
#include "SoundStream.h"

#include "SoundBackends.h"
#include "SoundSlot.h"
#include "SoundSystem.h"

#include <portaudio.h>

#include <atomic>

// The block holds its own references to the callables, so PortAudio's thread
// never sees the stream object's copies change under it.
struct SoundStream::UserData {
    std::shared_ptr<DataCallback> data;
    std::shared_ptr<FinishedCallback> finished;
    intptr_t value = 0;
    // Set once the end of this stream has been announced. Some hosts call the
    // finished callback again on a later abort or close; one playback, one end.
    std::atomic<bool> ended{false};
};

// The headers spell PortAudio's values as plain numbers, to keep its header
// out of theirs.
static_assert(StreamCallbackArgs::kContinue == paContinue);
static_assert(StreamCallbackArgs::kComplete == paComplete);
static_assert(StreamCallbackArgs::kAbort == paAbort);
static_assert(SoundSlot::kStreamFlags == (paClipOff | paDitherOff));

namespace {

// Fields PortAudio leaves out keep their zeros: with no timeInfo all three times stay 0. The state
// starts as kContinue, so a callable that never sets it keeps the stream running.
int DataTrampoline(const void* input, void* output, unsigned long frameCount,
                   const PaStreamCallbackTimeInfo* timeInfo, PaStreamCallbackFlags statusFlags,
                   void* userData)
{
    auto* block = static_cast<SoundStream::UserData*>(userData);
    StreamCallbackArgs args;
    args.input = input;
    args.output = output;
    args.data = block->value;
    args.frameCount = static_cast<uint32_t>(frameCount);
    if (timeInfo) {
        args.timeInfo.inputBufferAdcTime = timeInfo->inputBufferAdcTime;
        args.timeInfo.currentTime = timeInfo->currentTime;
        args.timeInfo.outputBufferDacTime = timeInfo->outputBufferDacTime;
    }
    args.statusFlags = static_cast<uint32_t>(statusFlags);
    if (!block->data || !*block->data)
        return paContinue;
    (*block->data)(args);
    return args.state;
}

void FinishedTrampoline(void* userData)
{
    auto* block = static_cast<SoundStream::UserData*>(userData);
    // The exchange returns the old value, so the first call sees false and goes on, and a repeated
    // one sees true and stops. The flag is set before the callable runs, so IsActive is already
    // false inside it.
    if (block->ended.exchange(true, std::memory_order_acq_rel))
        return;
    if (block->finished && *block->finished)
        (*block->finished)(block->value);
}

}  // namespace

SoundStream::SoundStream() { SoundSystem::Get(); }

SoundStream::~SoundStream()
{
    Abort();
    Close();
}

void SoundStream::SetDataCallback(DataCallback callback)
{
    // A new object, not an assignment into the old one: a block already open still shares the old
    // callable.
    dataCallback = std::make_shared<DataCallback>(std::move(callback));
}

void SoundStream::SetFinishedCallback(FinishedCallback callback)
{
    finishedCallback = std::make_shared<FinishedCallback>(std::move(callback));
}

bool SoundStream::KeepsWhenIdle(int hostApi)
{
    const PaHostApiInfo* info = Pa_GetHostApiInfo(hostApi);
    return info && info->type != paMME;
}

bool SoundStream::Open(intptr_t userValue, const StreamOutput& output)
{
    Close();
    // A fresh block for each stream, so ended starts false again.
    auto block = std::make_shared<UserData>();
    block->data = dataCallback;
    block->finished = finishedCallback;
    block->value = userValue;

    PaStreamParameters parameters{};
    parameters.channelCount = output.channelCount;
    parameters.sampleFormat = output.sampleFormat;
    parameters.suggestedLatency = output.suggestedLatency;

    PaStream* stream = nullptr;
    // Device and host API data are parameters, so that OpenOnSink can supply its own while the
    // rest of the setup is shared.
    const auto open = [&](int device, void* hostApiInfo) {
        parameters.device = device;
        parameters.hostApiSpecificStreamInfo = hostApiInfo;
        return Pa_OpenStream(&stream, nullptr, &parameters, sampleRate, framesPerBuffer, flags, DataTrampoline,
                             block.get()) == paNoError &&
               stream;
    };
    const std::optional<std::string> sink = SoundSystem::Get().SinkOf(output.device);
    if (!(sink ? OpenOnSink(*sink, open) : open(output.device, nullptr)))
        return false;
    // Counted only after a successful open; Close takes it back once for each handle.
    SoundSystem::Get().StreamOpened();
    handle = stream;
    userData = std::move(block);
    keepWhenIdle = output.keepWhenIdle;
    Pa_SetStreamFinishedCallback(handle, FinishedTrampoline);
    return true;
}

bool SoundStream::Start()
{
    if (!handle)
        return false;
    return Pa_StartStream(handle) == paNoError;
}

bool SoundStream::IsActive() const
{
    if (!handle || userData->ended.load(std::memory_order_acquire))
        return false;
    // PortAudio answers 1, 0 or a negative error code; an error counts as not active.
    return Pa_IsStreamActive(handle) == 1;
}

bool SoundStream::Abort()
{
    if (!handle)
        return true;
    const PaError error = Pa_AbortStream(handle);
    return error == paNoError || error == paStreamIsStopped;
}

bool SoundStream::Rest()
{
    if (keepWhenIdle)
        return true;
    return Close();
}

bool SoundStream::Close()
{
    if (!handle)
        return true;
    const PaError error = Pa_CloseStream(handle);
    // Cleared even on an error, so a second Close, such as the destructor's, returns at once.
    handle = nullptr;
    SoundSystem::Get().StreamClosed();
    // A close whose inner abort fails leaves the stream's thread running.
    if (error != paNoError)
        SoundSystem::Get().KeepUntilExit(std::move(userData));
    userData.reset();
    return error == paNoError;
}
