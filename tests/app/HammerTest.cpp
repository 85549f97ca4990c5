// Run and Stop in quick succession through the real window, its real timer
// pump and real PortAudio on an ALSA null device of the test's own (not
// paced: a voice ends within milliseconds, so ends, tails and queued end
// notifications meet every click). Stop lands at once, during a voice, in
// its silent tail, while its end notification waits in the queue; templates
// change between runs; the window is closed in the middle of it all. The
// choices come from a fixed seed (TALLOMIR_HAMMER_SEED), the number of cycles
// from TALLOMIR_HAMMER_CYCLES. Real time only bounds each step.

#include "App.h"
#include "PumpUntil.h"
#include "Random.h"
#include "RecordingPrompts.h"
#include "ScratchDir.h"
#include "TimerQueue.h"
#include "WavBuilder.h"
#include "qndTallomirAPort.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kDefaultCycles = 100;
constexpr unsigned kDefaultSeed = 20261215;
constexpr auto kStepBound = std::chrono::seconds(20);

int EnvInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

struct Resources {
    long fds = 0;
    long threads = 0;
    long rssKb = 0;
};

Resources Measure()
{
    Resources r;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd"))
        ++r.fds;
    std::ifstream status("/proc/self/status");
    for (std::string key; status >> key;) {
        if (key == "Threads:")
            status >> r.threads;
        else if (key == "VmRSS:")
            status >> r.rssKb;
    }
    return r;
}

void PumpFor(int rounds)
{
    for (int i = 0; i < rounds; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Every line the program may write while it plays good files.
bool KnownLine(const std::string& line)
{
    for (const char* prefix : {"Index found at fileind: ", "Started voice ", "Started playing file: ",
                               "RandomNewVoiceWait=", "Trying next voice..", "  ..no free voice file",
                               "No free sound slot! returning.."})
        if (line.starts_with(prefix))
            return true;
    return false;
}

class Hammer {
public:
    explicit Hammer(unsigned seed) : random(seed) {}

    void Open()
    {
        window = std::make_unique<qndTallomirAPort>();
        Waits();
    }
    void Close()
    {
        CheckLog();
        window.reset();
    }

    // One Run and one Stop, the Stop at a moment the seed picks.
    void Cycle(int cycle)
    {
        qndTallomirAPort& w = *window;
        if (Chance(5)) {
            w.curTemplate.SetData(Chance(2) ? "while asleep" : "while awake");
            w.curTemplate.WhenAction();
            Waits();
        }
        ASSERT_FALSE(w.IsRunning());
        w.RunClicked();
        ASSERT_TRUE(w.IsRunning()) << "cycle " << cycle;
        const size_t logAtRun = w.text.GetText().size();
        switch (random() % 7) {
        case 0:  // at once
            break;
        case 1:  // while the first voice sounds, or just after
            PumpFor(static_cast<int>(random() % 4));
            break;
        case 2:  // its end notification posted, not yet handled
            ASSERT_TRUE(SpinUntil([&] { return !w.State().slots[0].IsPlaying(); })) << "cycle " << cycle;
            break;
        case 3:  // in the silent tail or the device's queue, on the real clock
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
            break;
        case 4:  // a wait armed: the next run inherits it
            ASSERT_TRUE(PumpUntil([&] { return w.text.GetText().ends_with("_msec\n"); }, kStepBound))
                << "cycle " << cycle;
            break;
        case 6:  // a wait ran out and its chain started the next voice
            ASSERT_TRUE(PumpUntil([&] {
                return w.text.GetText().find("Started playing file: ", logAtRun) != std::string::npos;
            }, kStepBound)) << "cycle " << cycle;
            break;
        case 5:  // the window goes while it runs
            if (Chance(2))
                PumpFor(static_cast<int>(random() % 3));
            Close();
            Open();
            return;
        }
        w.RunClicked();
        for (const SoundSlot& slot : w.State().slots)
            ASSERT_FALSE(slot.IsPlaying()) << "a slot sounds after Stop, cycle " << cycle;
        // Let what the stop left behind run now and then, or carry over.
        if (Chance(2))
            PumpFor(static_cast<int>(random() % 3));
    }

private:
    bool Chance(unsigned n) { return random() % n == 0; }

    void Waits()
    {
        window->minRandSec <<= 1;
        window->maxRandSec <<= 1;
    }

    template <class Done>
    static bool SpinUntil(Done done)
    {
        const auto giveUp = std::chrono::steady_clock::now() + kStepBound;
        while (!done()) {
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            std::this_thread::yield();
        }
        return true;
    }

    void CheckLog()
    {
        const std::string text = window->text.GetText();
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = text.substr(start, end - start);
            ASSERT_TRUE(KnownLine(line)) << "unexpected log line: " << line;
            started += line.starts_with("Started ");
            waits += line.starts_with("RandomNewVoiceWait=");
        }
        EXPECT_EQ(start, text.size()) << "the log ends in a partial line";
    }

    std::mt19937 random;
    std::unique_ptr<qndTallomirAPort> window;

public:
    // Voices started and ends handled (a wait armed), over every window.
    int started = 0;
    int waits = 0;
};

TEST(Hammer, RunAndStopThroughTheRealWindowOnRealPortAudio)
{
    ScratchDir dir;
    const fs::path config = dir.Path() / "asound.conf";
    std::ofstream(config) << "pcm.tallomir_hammer { type null }\npcm.default pcm.tallomir_hammer\n";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    setenv("HOME", dir.Path().c_str(), 1);
    ScratchDir::Folder("while awake");
    ScratchDir::Folder("while asleep");
    // Voices of 1024 to 8000 frames: ends on and off a block boundary.
    for (int i = 0; i < 3; ++i) {
        const size_t frames = 1024u * (i + 1) + (i == 2 ? 5000u : 0u);
        wavbuilder::WriteFile("while awake/voice" + std::to_string(i) + ".wav",
                              wavbuilder::PcmWav(1, 16000, 16, wavbuilder::Ramp(frames * 2)));
    }
    for (int i = 0; i < 2; ++i)
        wavbuilder::WriteFile("while asleep/night" + std::to_string(i) + ".wav",
                              wavbuilder::PcmWav(2, 22050, 8, wavbuilder::Ramp(3000u + 1500u * i)));

    const int cycles = EnvInt("TALLOMIR_HAMMER_CYCLES", kDefaultCycles);
    const unsigned seed = static_cast<unsigned>(EnvInt("TALLOMIR_HAMMER_SEED", kDefaultSeed));
    SeedRandom(seed);
    RecordingPrompts prompts;
    InstallTimerPump();
    Hammer hammer(seed);

    // One window first, so the sound system's own start is not counted.
    hammer.Open();
    hammer.Cycle(-1);
    hammer.Close();
    const Resources before = Measure();

    hammer.Open();
    for (int cycle = 0; cycle < cycles && !testing::Test::HasFatalFailure(); ++cycle)
        hammer.Cycle(cycle);
    hammer.Close();
    // Everything the window armed or was posted went with it.
    EXPECT_EQ(TimerQueue::Instance().Pending(), 0);
    PumpFor(3);
    const Resources after = Measure();

    EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes().front().text;
    // The hammer hit sounding voices and handled ends, not just idle slots.
    EXPECT_GE(hammer.started, cycles);
    EXPECT_GE(hammer.waits, cycles / 10);
    EXPECT_EQ(after.fds, before.fds) << "file descriptors leaked";
    EXPECT_EQ(after.threads, before.threads) << "threads left running";
    std::printf("hammer: %d cycles, seed %u, %d voices started, %d ends handled; fds %ld -> %ld, threads %ld -> %ld, rss %ld -> %ld kB\n", cycles, seed,
                hammer.started, hammer.waits, before.fds, after.fds, before.threads, after.threads, before.rssKb, after.rssKb);
}

}  // namespace
