// A long awake run on the manual clock: voices from a catalogue of ordinary
// and once-files, ending at random moments. A fixed number of voices
// (TALLOMIR_SOAK_VOICES, by default five thousand: a second's work, however
// busy the machine); bench/soak/awake-soak.sh runs a hundred thousand.

#include "WindowHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <malloc.h>
#if defined(__SANITIZE_ADDRESS__)
// From the sanitizer runtime; its header does not come with every compiler here.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>

namespace {

constexpr int kDefaultVoices = 5'000;
constexpr int kOrdinary = 6;
constexpr int kOnce = 4;
// Voices last up to this long; longer than a wait, so chains overlap.
constexpr int kMaxVoiceMs = 20'000;
constexpr int kChains = 3;
constexpr int64_t kAllChainsStartedMs = 24'000;
constexpr int kStepsPerQtEvents = 64;
// Chi-square with kOrdinary - 1 = 5 degrees of freedom, p = 0.001.
constexpr double kChiSquareBound = 20.52;

int Voices()
{
    const char* value = std::getenv("TALLOMIR_SOAK_VOICES");
    return value ? std::max(1000, std::atoi(value)) : kDefaultVoices;
}

// Bytes the program holds on the heap; AddressSanitizer has its own allocator.
size_t HeapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

// What one long run saw.
struct SoakRecord {
    std::map<int, int> plays;  // by file number
    int maxPending = 0;
    int maxOpenStreams = 0;
    int overlaps = 0;
    int chainsLost = 0;
    size_t heapAtTenth = 0;
    size_t heapAtEnd = 0;
    int64_t ranMs = 0;
};

// Runs the window until it has started `voices` voices, each ending after a
// random time, and checks the chains and the once-files as it goes.
SoakRecord Soak(WindowHarness& h, int voices)
{
    SoakRecord record;
    qndTallomirAPort& w = h.W();
    std::mt19937 lengths(7);
    std::uniform_int_distribution<int> voiceMs(0, kMaxVoiceMs - 1);
    const int64_t start = h.time.Now();
    const int openedBefore = h.Opened();
    int steps = 0;

    w.RunClicked();
    EXPECT_EQ(w.run.GetLabel(), "stop");
    while (h.Opened() - openedBefore < voices) {
        std::vector<WindowHarness::Voice>& playing = h.Playing();
        int oncePlaying = 0;
        for (WindowHarness::Voice& v : playing) {
            const int file = static_cast<int>(v.rate) - 8000;
            if (v.endAt < 0) {
                v.endAt = h.time.Now() + voiceMs(lengths);
                ++record.plays[file];
            }
            oncePlaying += file >= kOrdinary;
        }
        record.overlaps += oncePlaying > 1;
        const int pending = h.PendingTimers();
        record.maxPending = std::max(record.maxPending, pending);
        record.maxOpenStreams = std::max(record.maxOpenStreams, fakepa::OpenStreams());
        if (h.time.Now() - start > kAllChainsStartedMs && int(playing.size()) + pending != kChains)
            ++record.chainsLost;
        if (!record.heapAtTenth && h.Opened() - openedBefore >= voices / 10)
            record.heapAtTenth = HeapInUse();

        int64_t next = h.time.Now() + kMaxVoiceMs;
        if (const auto deadline = TimerQueue::Instance().NextDeadline())
            next = std::min(next, *deadline);
        for (const WindowHarness::Voice& v : playing)
            next = std::min(next, v.endAt);
        h.time.Advance(std::max<int64_t>(next - h.time.Now(), 0));
        for (WindowHarness::Voice& v : h.Playing())
            if (v.endAt >= 0 && v.endAt <= h.time.Now())
                h.End(v);
        // No event loop runs here: deliver what the widgets posted, as the
        // program's loop would, or Qt's queue of posted events grows.
        if (++steps % kStepsPerQtEvents == 0)
            QCoreApplication::sendPostedEvents();
    }
    QCoreApplication::sendPostedEvents();
    record.heapAtEnd = HeapInUse();
    record.ranMs = h.time.Now() - start;
    w.RunClicked();
    h.time.Advance(0);
    return record;
}

TEST(Soak, ManyAwakeVoicesKeepTheRulesAndTheirBounds)
{
    const int voices = Voices();
    WindowHarness h;
    ScratchDir::Folder("while awake");
    // Each file's sample rate names it: 8000 + its number; the once-files come last.
    for (int i = 0; i < kOrdinary + kOnce; ++i) {
        const std::string name = (i < kOrdinary ? "voice " : "once-voice ") + std::to_string(i) + ".wav";
        WindowHarness::VoiceWav("while awake/" + name, i, 16 * 1024);
    }

    // A short first window takes what the toolkit and the sound system keep
    // for the whole process, so that the long run's heap can be compared.
    h.Open();
    Soak(h, 1000);
    h.Close();
    const size_t heapBefore = HeapInUse();

    qndTallomirAPort& w = h.Open();
    ASSERT_EQ(w.State().voiceFiles.size(), size_t(kOrdinary + kOnce));
    const SoakRecord r = Soak(h, voices);

    EXPECT_EQ(r.overlaps, 0) << "two once-files sounded together";
    EXPECT_EQ(r.chainsLost, 0) << "voices plus waits must stay three chains";
    EXPECT_LE(r.maxPending, kChains);
    EXPECT_LE(r.maxOpenStreams, 3);
    int oncePlays = 0;
    for (int i = kOrdinary; i < kOrdinary + kOnce; ++i) {
        EXPECT_LE(r.plays.count(i) ? r.plays.at(i) : 0, 1) << "once-file " << i;
        oncePlays += r.plays.count(i) ? r.plays.at(i) : 0;
    }
    EXPECT_THAT(h.prompts.Boxes(), testing::IsEmpty());

    int ordinaryPlays = 0;
    for (int i = 0; i < kOrdinary; ++i)
        ordinaryPlays += r.plays.at(i);
    const double expected = double(ordinaryPlays) / kOrdinary;
    double chiSquare = 0;
    for (int i = 0; i < kOrdinary; ++i)
        chiSquare += (r.plays.at(i) - expected) * (r.plays.at(i) - expected) / expected;
    EXPECT_LT(chiSquare, kChiSquareBound);

    size_t waitCount = 0;
    {
        const std::vector<int> waits = h.Numbers("RandomNewVoiceWait=");
        for (int wait : waits) {
            ASSERT_GE(wait, 6000);
            ASSERT_LT(wait, 16000);
        }
        const std::vector<int> indexes = h.Numbers("Index found at fileind: ");
        for (size_t i = 1; i < indexes.size(); ++i)
            ASSERT_NE(indexes[i], indexes[i - 1]) << "draw " << i;
        waitCount = waits.size();
    }
    EXPECT_GE(waitCount, size_t(voices - kChains));

    // The log's text is the only thing that grows with the voices, and it
    // belongs to the window: once the window is gone, the heap is back where
    // it was. A voice's samples alone are 16 KB.
    const double bytesPerVoice = (double(r.heapAtEnd) - double(r.heapAtTenth)) / (voices * 0.9);
    const int logChars = w.text.GetLength();
    h.Close();
    const double heapKept = double(HeapInUse()) - double(heapBefore);
    EXPECT_LT(bytesPerVoice, 4096.0);
    EXPECT_LT(heapKept, 64.0 * 1024.0);

    std::cout << "soak: " << voices << " voices in " << r.ranMs / 1000 / 3600.0 << " h of manual time, "
              << waitCount << " waits, " << oncePlays << " once-file plays, chi-square " << chiSquare
              << " over " << ordinaryPlays << " ordinary plays, max pending timers " << r.maxPending
              << ", max open streams " << r.maxOpenStreams << "; heap at 10% " << r.heapAtTenth / 1024
              << " KB, at the end " << r.heapAtEnd / 1024 << " KB (" << bytesPerVoice
              << " B/voice, the log's " << logChars << " chars), kept after closing the window "
              << heapKept << " B\n";
    RecordProperty("chi_square", std::to_string(chiSquare));
    RecordProperty("heap_bytes_per_voice", std::to_string(bytesPerVoice));
    RecordProperty("heap_kept_after_close", std::to_string(heapKept));
}

} // namespace
