#pragma once
// One playback slot: plays one recording at a time from memory through its own
// PortAudio output stream and reports the end of each playback.

#include "SampleBuffer.h"
#include "SoundStream.h"
#include "VoiceLevels.h"
#include "VoiceLoader.h"

#include <cstdint>
#include <functional>
#include <string>

class SoundSlot {
public:
    SoundSlot();  // the first slot of the process initialises the sound system
    ~SoundSlot();
    SoundSlot(const SoundSlot&) = delete;
    SoundSlot& operator=(const SoundSlot&) = delete;

    // GUI thread. True when the stream was opened and started; false after
    // reporting why not (a message box unless SetFailureReport says otherwise).
    bool PlayFile(const std::string& path, int64_t tag, int device);
    bool IsPlaying() const;
    void Abort();
    // GUI thread. Lets the stream of a voice that has ended or was aborted
    // rest (SoundStream::Rest: closed where an open stream costs CPU while it
    // plays nothing, else left to the next voice), and its samples go (their
    // storage up to kKeptSampleBytes stays). A sounding voice is left alone.
    void RestIfIdle();
    // GUI thread, once the player stops: aborts and closes the stream on
    // every host, so that a stopped player holds nothing on the sound
    // server, and lets the samples go as RestIfIdle does.
    void Release();

    // Runs once on the audio thread when a playback ends (ran out, aborted or
    // closed while active), with the tag given to PlayFile. By then IsPlaying
    // is already false for this slot.
    void SetFinishedCallback(std::function<void(int64_t tag)> callback);
    void SetFailureReport(FailureReport report) { failureReport = std::move(report); }
    // GUI thread, before the first PlayFile: where the voices' gain and the
    // master volume come from; levels must outlive the slot. Without it every
    // voice plays its own samples.
    void SetLevels(VoiceLevels* voiceLevels) { levels = voiceLevels; }
    // What the latest PlayFile has to say about the voice's level, a line for
    // the log; empty while loudness is off.
    const std::string& LevelLine() const { return level.logLine; }

    // Audio thread, once per output block: the next frames of the recording,
    // then silence until the last of them has been heard.
    void OnStreamData(StreamCallbackArgs& args);

    const SampleBuffer& Samples() const { return samples; }
    int32_t Position() const { return position; }
    int16_t BlockAlign() const { return blockAlign; }

    // Clipping and dithering off: the file's samples go out as they are.
    static constexpr unsigned long kStreamFlags = 3;
    // The samples' storage stays with the slot for the next voice up to this
    // size: voices of some tens of KB freed and taken anew between the log's
    // blocks left holes in the Windows heap that no later block fitted, and
    // the working set grew by hundreds of bytes per voice.
    static constexpr size_t kKeptSampleBytes = size_t{1} << 20;
    // Keeps a stream whose host reports no usable times from playing silence
    // forever after its data; well beyond the ~0.7 s that a stream asking for
    // half a second of latency may hold queued.
    static constexpr double kMaxTailSeconds = 2.0;

private:
    // Where the end of the data stands, as the device will sound it. Written
    // by the GUI thread before the start, then only by the audio thread.
    struct Tail {
        bool pending = false;
        double heardAt = 0;       // stream time when the last data frame has played
        int64_t framesLeft = 0;   // silence still allowed before giving up on the times
    };

    bool TailHasPlayed(const StreamCallbackArgs& args) const;
    void CloseStream();
    void RestStream();

    SoundStream stream;
    FailureReport failureReport;
    SampleBuffer samples;
    // Bytes per frame of the stream: channels times bytes per sample.
    int16_t blockAlign = 0;
    // The stream format's silence, set before the start.
    uint8_t silence = 0;
    SampleCoding coding = SampleCoding::UInt8;
    VoiceLevels* levels = nullptr;
    // The voice's own gain, set before the start.
    VoiceLevel level;
    int32_t position = 0;
    Tail tail;
};
