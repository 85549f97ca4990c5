// Voices heard with a hole in them against the suggested output latency: plays
// noise voices one at a time, taking the latencies in turn, through a bare
// PortAudio stream of 1024-frame blocks (and, for "slot", through a sound slot
// as built), then looks for each voice in the recording of the sink's monitor
// that the session names in TALLOMIR_RECORDING. A voice is whole when it is
// there from its first frame to its last without a break; a hole is silence
// inside it with the rest after it; "start" is the median time from the start
// of a voice to its first frame in the recording. Then, five times for each latency, a voice
// aborted a second in: the most the sink played of it after Pa_AbortStream
// (counted from what parec had recorded at the call, so parec's own 20 ms of
// delivery can show as played) and how much that had been written the abort
// dropped (median).
//   tests/support/session.sh run pulse record -- voice_holes ROUNDS SECONDS LATENCY...
// LATENCY: milliseconds, "low" or "high" (the device's defaults) or "slot".

#include "PacedPayload.h"
#include "SoundSlot.h"
#include "SoundSystem.h"
#include "WavBuilder.h"

#include <portaudio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using paced::Bytes;
constexpr double kRate = 44100;
constexpr size_t kFrameBytes = 4;  // 16-bit stereo, as the sink is
constexpr unsigned long kBlock = 1024;

struct Latency {
    std::string name;
    double seconds = 0;  // suggested; unused for the slot
    bool slot = false;
    double reported = 0;  // what PortAudio says the stream got
    int voices = 0, whole = 0, holed = 0, missing = 0;
    double holeSeconds = 0, longestHole = 0;
    std::vector<double> startDelay, abortToSilence, dropped;
};

struct Voice {
    Latency* latency = nullptr;
    Bytes payload;
    long recordingFrom = 0;  // bytes recorded before the voice started
};

long FileSize(const char* path)
{
    struct stat info{};
    return stat(path, &info) == 0 ? static_cast<long>(info.st_size) : 0;
}

Bytes ReadFrom(const char* path, long from, long length)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(std::max(0L, from));
    Bytes bytes(static_cast<size_t>(length));
    in.read(reinterpret_cast<char*>(bytes.data()), length);
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

class Ended {
public:
    void Set()
    {
        std::lock_guard guard(lock);
        done = true;
        changed.notify_all();
    }
    void Wait()
    {
        std::unique_lock guard(lock);
        changed.wait(guard, [&] { return done; });
        done = false;
    }

private:
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
};

// A bare player: the payload in 1024-frame blocks, then silence for longer
// than any queue before completing, so nothing at the end is cut.
class BarePlayer {
public:
    BarePlayer(const Bytes& data, double latency, int device) : payload(data)
    {
        tailFrames = static_cast<long>((latency + 0.3) * kRate);
        PaStreamParameters output{};
        output.device = device;
        output.channelCount = 2;
        output.sampleFormat = paInt16;
        output.suggestedLatency = latency;
        if (Pa_OpenStream(&stream, nullptr, &output, kRate, kBlock, SoundSlot::kStreamFlags, &Callback,
                          this) != paNoError)
            std::exit(1);
        Pa_SetStreamFinishedCallback(stream, [](void* self) { static_cast<BarePlayer*>(self)->ended.Set(); });
        reported = Pa_GetStreamInfo(stream)->outputLatency;
        Pa_StartStream(stream);
    }
    ~BarePlayer() { Pa_CloseStream(stream); }
    void WaitEnd() { ended.Wait(); }
    void Abort() { Pa_AbortStream(stream); }
    size_t Written() const { return written.load(); }
    double reported = 0;

private:
    static int Callback(const void*, void* output, unsigned long frames, const PaStreamCallbackTimeInfo*,
                        PaStreamCallbackFlags, void* user)
    {
        auto* self = static_cast<BarePlayer*>(user);
        auto* out = static_cast<uint8_t*>(output);
        const size_t want = frames * kFrameBytes;
        const size_t at = self->written.load(std::memory_order_relaxed);
        const size_t n = at < self->payload.size() ? std::min(self->payload.size() - at, want) : 0;
        std::memcpy(out, self->payload.data() + at, n);
        std::memset(out + n, 0, want - n);
        self->written.store(at + n, std::memory_order_relaxed);
        if (n < want && (self->tailFrames -= static_cast<long>(frames)) <= 0)
            return paComplete;
        return paContinue;
    }

    const Bytes& payload;
    PaStream* stream = nullptr;
    std::atomic<size_t> written{0};
    long tailFrames = 0;
    Ended ended;
};

bool SameFrame(const Bytes& recording, size_t r, const Bytes& payload, size_t p)
{
    return r + kFrameBytes <= recording.size() && p + kFrameBytes <= payload.size() &&
           std::memcmp(&recording[r], &payload[p], kFrameBytes) == 0;
}

bool SilentFrame(const Bytes& recording, size_t r)
{
    static constexpr uint8_t kZero[kFrameBytes] = {};
    return r + kFrameBytes <= recording.size() && std::memcmp(&recording[r], kZero, kFrameBytes) == 0;
}

// Where the voice is in the recording: whole, with holes (silence and then the
// rest), or not found from its start. The recording starts `lead` bytes before
// the voice was started.
void Judge(const Bytes& recording, size_t lead, Voice& voice)
{
    Latency& latency = *voice.latency;
    const Bytes& payload = voice.payload;
    ++latency.voices;
    const size_t probe = std::min<size_t>(payload.size(), 1024);
    const auto start = std::search(recording.begin(), recording.end(),
                                   std::boyer_moore_horspool_searcher(payload.begin(), payload.begin() + probe));
    if (start == recording.end()) {
        ++latency.missing;
        return;
    }
    // Frame by frame: the search found the voice's first frame on a frame boundary.
    size_t r = static_cast<size_t>(start - recording.begin());
    latency.startDelay.push_back((static_cast<double>(r) - static_cast<double>(lead)) / kFrameBytes / kRate);
    size_t p = 0;
    double silence = 0;
    while (true) {
        while (p < payload.size() && SameFrame(recording, r, payload, p))
            p += kFrameBytes, r += kFrameBytes;
        if (p >= payload.size())
            break;
        // A break: the sink played silence, then (if the data was only late) the rest.
        const size_t gapFrom = r;
        while (SilentFrame(recording, r))
            r += kFrameBytes;
        if (r == gapFrom || !SameFrame(recording, r, payload, p)) {
            ++latency.missing;  // the rest is not where it should be: lost
            return;
        }
        const double gap = static_cast<double>(r - gapFrom) / kFrameBytes / kRate;
        silence += gap;
        latency.longestHole = std::max(latency.longestHole, gap);
    }
    if (silence == 0) {
        ++latency.whole;
    } else {
        ++latency.holed;
        latency.holeSeconds += silence;
    }
}

// Abort a bare stream a second into a voice; from the recording: how long the
// sink went on playing it and how much of what had been written it never played.
void MeasureAbort(Latency& latency, int device, const char* recording, unsigned seed)
{
    const Bytes payload = paced::Noise(static_cast<size_t>(4 * kRate), seed);
    BarePlayer player(payload, latency.seconds, device);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    const long before = FileSize(recording);
    player.Abort();
    const size_t written = player.Written();
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const long from = std::max(0L, before - static_cast<long>(3 * kRate * kFrameBytes));
    const Bytes heard = ReadFrom(recording, from, static_cast<long>(8 * kRate * kFrameBytes));
    const auto start = std::search(heard.begin(), heard.end(),
                                   std::boyer_moore_horspool_searcher(payload.begin(), payload.begin() + 1024));
    if (start == heard.end())
        return;
    size_t r = static_cast<size_t>(start - heard.begin());
    size_t p = 0;
    size_t lastHeard = r;  // just past the last frame of the voice the sink played
    // Holes under load would stop the walk early: skip silence as Judge does.
    while (p < payload.size() && r + kFrameBytes <= heard.size()) {
        if (SameFrame(heard, r, payload, p)) {
            p += kFrameBytes, r += kFrameBytes;
            lastHeard = r;
        } else if (SilentFrame(heard, r)) {
            r += kFrameBytes;
        } else {
            break;
        }
    }
    const double end = static_cast<double>(from) + static_cast<double>(lastHeard);
    latency.abortToSilence.push_back((end - static_cast<double>(before)) / kFrameBytes / kRate);
    latency.dropped.push_back(static_cast<double>(written - std::min(written, p)) / kFrameBytes / kRate);
}

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double Max(const std::vector<double>& values)
{
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv)
{
    const char* recording = std::getenv("TALLOMIR_RECORDING");
    if (!recording || argc < 4) {
        std::fprintf(stderr, "usage: session.sh run pulse record -- voice_holes ROUNDS SECONDS LATENCY...\n");
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    const double seconds = std::atof(argv[2]);
    const int device = SoundSystem::Get().GetDefaultOutputDevice();
    const auto record = SoundSystem::Get().GetDevice(device);
    if (device < 0 || !record)
        return 1;

    std::vector<Latency> latencies;
    for (int i = 3; i < argc; ++i) {
        Latency latency;
        latency.name = argv[i];
        if (latency.name == "slot")
            latency.slot = true;
        else if (latency.name == "low")
            latency.seconds = record->defaultLowOutputLatency;
        else if (latency.name == "high")
            latency.seconds = record->defaultHighOutputLatency;
        else
            latency.seconds = std::atof(argv[i]) / 1000;
        latencies.push_back(latency);
    }

    char dir[] = "/tmp/tallomir-holes-XXXXXX";
    if (!mkdtemp(dir))
        return 1;
    const std::string path = std::string(dir) + "/voice.wav";
    SoundSlot slot;
    Ended slotEnded;
    slot.SetFinishedCallback([&](int) { slotEnded.Set(); });

    // Latencies in turn, so load that comes and goes falls on all alike.
    std::vector<Voice> voices;
    unsigned seed = 1;
    for (int round = 0; round < rounds; ++round) {
        for (Latency& latency : latencies) {
            Voice voice;
            voice.latency = &latency;
            voice.payload = paced::Noise(static_cast<size_t>(seconds * kRate), seed++);
            voice.recordingFrom = FileSize(recording);
            if (latency.slot) {
                if (!wavbuilder::WriteFile(path, wavbuilder::PcmWav(2, static_cast<uint32_t>(kRate), 16, voice.payload)) ||
                    !slot.PlayFile(path, 0, device))
                    return 1;
                slotEnded.Wait();
            } else {
                BarePlayer player(voice.payload, latency.seconds, device);
                player.WaitEnd();
                latency.reported = player.reported;
            }
            voices.push_back(std::move(voice));
        }
        std::fprintf(stderr, "round %d of %d played\n", round + 1, rounds);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (Voice& voice : voices) {
        const long from = std::max(0L, voice.recordingFrom - static_cast<long>(kRate * kFrameBytes));
        const long length = static_cast<long>(voice.payload.size()) * 3 + static_cast<long>(3 * kRate * kFrameBytes);
        Judge(ReadFrom(recording, from, length), static_cast<size_t>(voice.recordingFrom - from), voice);
    }
    for (int round = 0; round < 5; ++round) {
        for (Latency& latency : latencies) {
            if (!latency.slot)
                MeasureAbort(latency, device, recording, seed++);
        }
    }
    std::remove(path.c_str());
    rmdir(dir);

    std::printf("%-8s %-10s %-10s %-7s %-7s %-7s %-8s %-12s %-12s %-10s %-18s %-12s\n", "latency",
                "suggested", "reported", "voices", "whole", "holed", "missing", "holes (s)", "longest (s)",
                "start (s)",
                "abort: played (s)", "dropped (s)");
    for (const Latency& l : latencies) {
        std::printf("%-8s %-10.4f %-10.4f %-7d %-7d %-7d %-8d %-12.3f %-12.3f %-10.3f %-18.3f %-12.3f\n",
                    l.name.c_str(), l.seconds, l.reported, l.voices, l.whole, l.holed, l.missing,
                    l.holeSeconds, l.longestHole, Median(l.startDelay), Max(l.abortToSilence),
                    Median(l.dropped));
    }
    return 0;
}
