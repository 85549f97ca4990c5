#include "SoundSlot.h"

#include "SoundSystem.h"
#include "StreamFormat.h"
#include "VoiceLoader.h"
#include "WavSoundFile.h"

#include "Utf8.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

namespace {

constexpr const char* kStreamOpenFailed = "File opened,\nbut could not open stream for sound file:\n";

// A busy machine starves a stream at the device's low latency (8.7 ms through
// the pulse plugin) into holes mid-voice; half a second of queue rides them
// out, starts as soon, and an abort still drops it at once.
constexpr double kMinOutputLatency = 0.5;

}  // namespace

SoundSlot::SoundSlot()
{
    stream.SetDataCallback([this](StreamCallbackArgs& args) { OnStreamData(args); });
}

SoundSlot::~SoundSlot()
{
    // The audio thread must be gone before the samples are.
    stream.Abort();
    CloseStream();
    samples.Release();
}

void SoundSlot::CloseStream()
{
    if (stream.Close())
        return;
    // PortAudio could not stop the stream's thread, which may still be copying
    // these samples: they stay with the sound system, the slot starts afresh.
    SoundSystem::Get().KeepUntilExit(std::make_shared<const SampleBuffer>(std::move(samples)));
}

void SoundSlot::RestStream()
{
    if (stream.Rest())
        return;
    SoundSystem::Get().KeepUntilExit(std::make_shared<const SampleBuffer>(std::move(samples)));
}

// The tag travels through PortAudio's user value whole.
static_assert(sizeof(intptr_t) >= sizeof(int64_t));

void SoundSlot::SetFinishedCallback(std::function<void(int64_t tag)> callback)
{
    if (!callback) {
        stream.SetFinishedCallback(nullptr);
        return;
    }
    stream.SetFinishedCallback(
        [callback = std::move(callback)](intptr_t tag) { callback(static_cast<int64_t>(tag)); });
}

bool SoundSlot::PlayFile(const std::string& path, int64_t tag, int device)
{
    // Close before touching the samples: only then has the audio thread let go.
    CloseStream();
    samples.Clear();
    position = 0;
    level = {};

    WavSoundFile file;
    if (!OpenVoiceFile(file, path, failureReport))
        return false;
    if (!ReadSampleData(file, path, samples, failureReport))
        return false;

    const StreamFormat format = StreamFormatOf(file.formatTag, file.subFormat, file.bitsPerSample);
    // The frame size follows from the stream's own format, not from the file's
    // block align: one that disagrees would overrun PortAudio's buffer, and 0
    // would never get to the end.
    const int frameBytes = file.channels * format.bytesPerSample;
    if (levels && frameBytes > 0)
        level = levels->LevelFor(path, samples, format.coding, file.channels, file.sampleRate);

    bool opened = false;
    const auto record = SoundSystem::Get().GetDevice(device);
    if (record && frameBytes <= std::numeric_limits<int16_t>::max()) {
        stream.SetSampleRate(static_cast<double>(static_cast<int32_t>(file.sampleRate)));
        stream.SetFlags(kStreamFlags);
        StreamOutput output;
        output.device = device;
        output.channelCount = file.channels;
        output.sampleFormat = format.sampleFormat;
        output.suggestedLatency = std::max(record->defaultLowOutputLatency, kMinOutputLatency);
        output.keepWhenIdle = SoundStream::KeepsWhenIdle(record->hostApi);
        opened = stream.Open(static_cast<intptr_t>(tag), output);
    }
    blockAlign = static_cast<int16_t>(opened ? frameBytes : 0);
    silence = format.silence;
    coding = format.coding;
    file.Close();

    if (!opened) {
        level = {};
        samples.Clear();
        ReportFailure(failureReport, kStreamOpenFailed + ReadableName(path));
        return false;
    }
    tail = Tail{};
    // A stream that opens but will not start never ends, so nothing would arm
    // the chain's next wait: it fails as one that could not be opened.
    if (!stream.Start()) {
        level = {};
        CloseStream();
        samples.Clear();
        ReportFailure(failureReport, kStreamOpenFailed + ReadableName(path));
        return false;
    }
    return true;
}

bool SoundSlot::IsPlaying() const { return stream.IsActive(); }

void SoundSlot::Abort()
{
    // A stream PortAudio failed to stop may still be reading the position.
    if (stream.Abort())
        position = 0;
}

void SoundSlot::RestIfIdle()
{
    if (stream.IsActive())
        return;
    RestStream();
    // A kept stream has stopped calling back: its samples may go all the same.
    samples.Trim(kKeptSampleBytes);
    position = 0;
}

void SoundSlot::Release()
{
    // A failed abort leaves the close to stop the thread; its samples then
    // stay with the sound system.
    Abort();
    CloseStream();
    samples.Trim(kKeptSampleBytes);
    position = 0;
}

bool SoundSlot::TailHasPlayed(const StreamCallbackArgs& args) const
{
    return !tail.pending || args.timeInfo.currentTime >= tail.heardAt || tail.framesLeft <= 0;
}

void SoundSlot::OnStreamData(StreamCallbackArgs& args)
{
    auto* out = static_cast<uint8_t*>(args.output);
    const size_t want = static_cast<size_t>(blockAlign) * args.frameCount;
    const int32_t count = samples.Count();

    if (position >= count || want == 0) {
        std::memset(out, silence, want);
        // PortAudio drops what is still queued when the callback completes, so
        // the stream runs on silence until the last data frame has been heard.
        if (!TailHasPlayed(args)) {
            tail.framesLeft -= args.frameCount;
            args.state = StreamCallbackArgs::kContinue;
            return;
        }
        tail.pending = false;
        position = 0;
        args.state = StreamCallbackArgs::kComplete;
        return;
    }

    const size_t left = static_cast<size_t>(count - position);
    const size_t n = std::min(left, want);
    // A gain of exactly 1 is the plain copy: the file's own bytes.
    const float gain = level.gain * (levels ? levels->Volume() : 1.0f);
    if (gain == 1.0f)
        std::memcpy(out, samples.Data() + position, n);
    else
        CopyWithGain(samples.Data() + position, out, n, coding, gain);
    if (n < want)
        std::memset(out + n, silence, want - n);
    if (n == left) {
        const size_t framesOfData = (n + blockAlign - 1) / blockAlign;
        tail.pending = true;
        // A host that reports no DAC time leaves only the cap to go by.
        const double dac = args.timeInfo.outputBufferDacTime;
        tail.heardAt = dac > 0 ? dac + static_cast<double>(framesOfData) / stream.SampleRate()
                               : std::numeric_limits<double>::infinity();
        tail.framesLeft = static_cast<int64_t>(kMaxTailSeconds * stream.SampleRate());
    }
    // Past the end is fine (the next block sees it), past 2^31 is not.
    position = static_cast<int32_t>(std::min<int64_t>(
        int64_t{position} + static_cast<int64_t>(want), std::numeric_limits<int32_t>::max()));
    args.state = StreamCallbackArgs::kContinue;
}
