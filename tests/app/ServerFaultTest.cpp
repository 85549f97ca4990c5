// The real window on real PortAudio through ALSA's pulse plugin, while the
// private PulseAudio behind it dies, is missing or loses its sink. Run in a
// session of tests/support/session.sh, which starts the server (or leaves it
// down) and kills and restarts it when the test asks. Each chain that meets the fault ends
// in one box and arms nothing more: a program with no timer pending and no
// stream sounding cannot spin. Real time only bounds how long a step may take.

#include "App.h"
#include "PumpUntil.h"
#include "RecordingPrompts.h"
#include "ScratchDir.h"
#include "StderrCapture.h"
#include "SoundSystem.h"
#include "TimerQueue.h"
#include "WavBuilder.h"
#include "qndTallomirAPort.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr const char* kStreamMessage = "\1File opened,\nbut could not open stream for sound file:\n";
constexpr auto kBound = std::chrono::seconds(60);

// The private server, through the session that started it.
bool Server(const std::string& command)
{
    const char* session = std::getenv("TALLOMIR_SESSION_SH");
    if (!session || !std::getenv("TALLOMIR_SESSION")) {
        ADD_FAILURE() << "run in a session: tests/support/session.sh run pulse -- TEST";
        return false;
    }
    return std::system(("'" + std::string(session) + "' pulse " + command).c_str()) == 0;
}

int SinkInputs()
{
    FILE* pipe = popen("pactl list short sink-inputs 2>/dev/null", "r");
    if (!pipe)
        return -1;
    int lines = 0;
    for (int c; (c = fgetc(pipe)) != EOF;)
        lines += c == '\n';
    pclose(pipe);
    return lines;
}

// Noise that lasts: 16-bit mono at 8 kHz.
void NoiseVoice(const std::string& path, double seconds, unsigned seed)
{
    std::mt19937 random(seed);
    wavbuilder::Bytes bytes(static_cast<size_t>(seconds * 8000) * 2);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random() >> 24);
    wavbuilder::WriteFile(path, wavbuilder::PcmWav(1, 8000, 16, bytes));
}

class ServerFault : public testing::Test {
protected:
    void SetUp() override
    {
        ScratchDir::Folder("while awake");
        // Long enough that the first voice still sounds when the third starts.
        for (int i = 0; i < 3; ++i)
            NoiseVoice("while awake/long" + std::to_string(i) + ".wav", 40, 10 + i);
        ScratchDir::Folder("while awake short");
        for (int i = 0; i < 2; ++i)
            NoiseVoice("while awake short/short" + std::to_string(i) + ".wav", 0.3, 20 + i);
        InstallTimerPump();
        window = std::make_unique<qndTallomirAPort>();
        W().minRandSec <<= 1;
        W().maxRandSec <<= 1;
    }
    void TearDown() override { window.reset(); }

    qndTallomirAPort& W() { return *window; }
    int Pending() const { return TimerQueue::Instance().Pending(static_cast<const Ctrl*>(window.get())); }
    int Playing()
    {
        int n = 0;
        for (const SoundSlot& slot : W().State().slots)
            n += slot.IsPlaying();
        return n;
    }
    // Boxes that are not the stream message.
    int OtherBoxes() const
    {
        int n = 0;
        for (const RecordingPrompts::Box& box : prompts.Boxes())
            n += !box.text.starts_with(kStreamMessage);
        return n;
    }

    ScratchDir dir;
    RecordingPrompts prompts;
    std::unique_ptr<qndTallomirAPort> window;
};

TEST_F(ServerFault, KilledWhileThreeVoicesPlayEachChainEndsInOneBoxThenVoicesPlayAgain)
{
    ASSERT_TRUE(W().playon.GetData().has_value()) << "the pulse device should be the default output";
    W().RunClicked();
    // The third chain starts 24 s after Run.
    ASSERT_TRUE(PumpUntil([&] { return Playing() == 3; }, kBound)) << "three voices never sounded at once";
    // PortAudio opens the device twice per stream; the first open goes at once.
    ASSERT_GE(SinkInputs(), 3);

    size_t logBefore = 0;
    {
        StderrCapture errors("stderr.txt");
        ASSERT_TRUE(Server("kill"));
        EXPECT_TRUE(PumpUntil([&] { return prompts.Boxes().size() >= 3; }, kBound))
            << "boxes after the kill: " << prompts.Boxes().size() << ", slots playing: " << Playing();
        // Nothing armed and nothing sounding: the program is idle for good.
        EXPECT_TRUE(PumpUntil([&] { return Pending() == 0 && Playing() == 0; }, std::chrono::seconds(10)))
            << "timers pending: " << Pending() << ", slots playing: " << Playing();
        logBefore = W().text.GetText().size();
        PumpUntil([] { return false; }, std::chrono::seconds(2));
        EXPECT_EQ(prompts.Boxes().size(), 3u) << "one box per chain";
        EXPECT_EQ(OtherBoxes(), 0);
        EXPECT_EQ(W().text.GetText().size(), logBefore) << "the log grew while nothing was armed";
        EXPECT_EQ(errors.Text(), "");
    }

    // The server returns; the user has closed the boxes, presses Stop and Run.
    ASSERT_TRUE(Server("start"));
    prompts.Clear();
    W().RunClicked();
    W().RunClicked();
    EXPECT_TRUE(PumpUntil([&] { return Playing() >= 1 && SinkInputs() >= 1; }, kBound))
        << "no voice after the server came back";
    EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes().front().text;
    W().RunClicked();
    EXPECT_EQ(Playing(), 0);
}

TEST_F(ServerFault, SinkGoesBetweenTwoVoicesTheNextStartEndsInTheStreamMessage)
{
    W().curTemplate.SetData("while awake short");
    W().curTemplate.WhenAction();
    W().minRandSec <<= 3;
    W().maxRandSec <<= 3;
    StderrCapture errors("stderr.txt");
    W().RunClicked();
    // The first voice has ended and its chain waits 3 s: the sink goes now.
    ASSERT_TRUE(PumpUntil([&] { return W().text.GetText().find("RandomNewVoiceWait=") != std::string::npos; }, kBound));
    ASSERT_TRUE(Server("unload-sink"));
    EXPECT_TRUE(PumpUntil([&] { return !prompts.Boxes().empty(); }, kBound)) << "the next start showed no box";
    // The chain has ended: only the two delayed starts of Run remain.
    EXPECT_TRUE(PumpUntil([&] { return Pending() == 2 && Playing() == 0; }, std::chrono::seconds(10)))
        << "timers pending: " << Pending() << ", slots playing: " << Playing();
    EXPECT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_EQ(OtherBoxes(), 0);
    W().RunClicked();
    EXPECT_EQ(errors.Text(), "");
    EXPECT_TRUE(Server("load-sink"));
}

// Runs in a process of its own, started while the server is down: PortAudio
// lists its devices once, when the first slot starts it.
TEST(ServerAbsent, TheWindowOpensListsWhatPortAudioOffersAndRunEndsInTheStreamMessage)
{
    ScratchDir dir;
    ScratchDir::Folder("while awake");
    NoiseVoice("while awake/voice.wav", 1, 1);
    RecordingPrompts prompts;
    StderrCapture errors("stderr.txt");
    InstallTimerPump();
    qndTallomirAPort w;

    int outputs = 0;
    for (const DeviceRecord& device : SoundSystem::Get().GetDevices())
        outputs += device.maxOutputChannels > 0;
    EXPECT_EQ(w.playon.GetCount(), outputs);

    w.RunClicked();
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    EXPECT_TRUE(prompts.Boxes()[0].text.starts_with(kStreamMessage)) << prompts.Boxes()[0].text;
    // Chain 0 has ended; the other two chains' starts are all that is armed.
    EXPECT_EQ(TimerQueue::Instance().Pending(static_cast<const Ctrl*>(&w)), 2);
    for (const SoundSlot& slot : w.State().slots)
        EXPECT_FALSE(slot.IsPlaying());
    w.RunClicked();
    EXPECT_EQ(errors.Text(), "");
}

}  // namespace
