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

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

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

// Every line `command` prints.
std::vector<std::string> Lines(const std::string& command)
{
    std::vector<std::string> lines;
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe)
        return lines;
    std::string line;
    for (int c; (c = fgetc(pipe)) != EOF;) {
        if (c != '\n') {
            line += static_cast<char>(c);
            continue;
        }
        lines.push_back(line);
        line.clear();
    }
    pclose(pipe);
    return lines;
}

// The names of the sinks the server's streams play on, one per stream.
std::vector<std::string> SinksPlayedOn()
{
    std::map<std::string, std::string> names;  // index -> name
    for (const std::string& sink : Lines("pactl list short sinks")) {
        std::istringstream fields(sink);
        std::string index, name;
        fields >> index >> name;
        names[index] = name;
    }
    std::vector<std::string> sinks;
    for (const std::string& input : Lines("pactl list short sink-inputs")) {
        std::istringstream fields(input);
        std::string index, sink;
        fields >> index >> sink;
        sinks.push_back(names.count(sink) ? names[sink] : sink);
    }
    return sinks;
}

// Kills the session's sound server and starts it again at once, the way
// TALLOMIR_RESTART names (restart-server.sh).
bool RestartServer()
{
    const char* script = std::getenv("TALLOMIR_RESTART_SH");
    const char* how = std::getenv("TALLOMIR_RESTART");
    if (!script || !how) {
        ADD_FAILURE() << "TALLOMIR_RESTART_SH and TALLOMIR_RESTART name the restart";
        return false;
    }
    return std::system(("'" + std::string(script) + "' " + how).c_str()) == 0;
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
    // The window's own callbacks and its run's waits.
    int Pending() const
    {
        return TimerQueue::Instance().Pending(static_cast<const Ctrl*>(window.get())) + window->PendingRunWaits();
    }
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

// The desktop's sound server restarted or its default output changed under a
// running program: on PulseAudio and on PipeWire (the sessions in CMake).
class ServerRestart : public ServerFault {
protected:
    int Starts() const
    {
        const std::string log = window->text.GetText();
        int n = 0;
        for (size_t at = 0; (at = log.find("Started ", at)) != std::string::npos; ++at)
            ++n;
        return n;
    }
};

// With the default device chosen, a stream goes where the server's default
// points when it opens: the next voice plays on the new output.
TEST_F(ServerRestart, AVoiceStartedAfterTheDefaultOutputChangedPlaysThere)
{
    ASSERT_FALSE(Lines("pactl load-module module-null-sink sink_name=tallomir_other").empty());
    W().curTemplate.SetData("while awake short");
    W().curTemplate.WhenAction();
    W().minRandSec <<= 1;
    W().maxRandSec <<= 1;
    const auto playsOn = [](const std::string& sink) {
        const std::vector<std::string> sinks = SinksPlayedOn();
        return std::find(sinks.begin(), sinks.end(), sink) != sinks.end();
    };
    W().RunClicked();
    ASSERT_TRUE(PumpUntil([&] { return playsOn("tallomir_sink"); }, kBound)) << "no voice on the first default";
    ASSERT_EQ(std::system("pactl set-default-sink tallomir_other"), 0);
    const int before = Starts();
    EXPECT_TRUE(PumpUntil([&] { return Starts() > before && playsOn("tallomir_other"); }, kBound))
        << "no voice on the new default output";
    W().RunClicked();
    EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes().front().text;
}

// The server goes and comes back while three voices sound. Each voice ends
// with it; each chain's wait outlasts the gap, so its next voice starts on
// the server that is back, with no box.
TEST_F(ServerRestart, RestartedUnderThreeVoicesEveryChainGoesOnByItself)
{
    W().minRandSec <<= 5;
    W().maxRandSec <<= 5;
    W().RunClicked();
    // The delayed starts' work, done now rather than 12 and 24 s on.
    W().DelayedStart(1);
    W().DelayedStart(2);
    ASSERT_TRUE(PumpUntil([&] { return Playing() == 3 && SinkInputs() >= 3; }, kBound)) << "three voices never sounded";
    const int before = Starts();
    const auto restart = std::chrono::steady_clock::now();
    ASSERT_TRUE(RestartServer());
    RecordProperty("restart_ms", std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                    std::chrono::steady_clock::now() - restart).count()));
    EXPECT_TRUE(PumpUntil([&] { return Starts() >= before + 3 && Playing() == 3 && SinkInputs() >= 3; }, kBound))
        << "starts since the restart: " << Starts() - before << ", slots playing: " << Playing()
        << ", server streams: " << SinkInputs();
    EXPECT_TRUE(prompts.Boxes().empty()) << prompts.Boxes().front().text;
    RecordProperty("starts_after_restart", std::to_string(Starts() - before));
    W().RunClicked();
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
    EXPECT_EQ(w.PendingRunWaits(), 2);
    for (const SoundSlot& slot : w.State().slots)
        EXPECT_FALSE(slot.IsPlaying());
    w.RunClicked();
    EXPECT_EQ(errors.Text(), "");
}

}  // namespace
