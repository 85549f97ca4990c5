// The real program logic on real PortAudio: a window runs with waits of 1 s
// on the real clock, its streams going to an ALSA "file" PCM over a "null"
// PCM of the test's own, which records every stream's bytes. The null PCM is
// not paced, so each voice ends at once; the time bound only guards a hang.

#include "App.h"
#include "RecordingPrompts.h"
#include "ScratchDir.h"
#include "SoundSystem.h"
#include "WavBuilder.h"
#include "qndTallomirAPort.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

namespace fs = std::filesystem;
using wavbuilder::Bytes;

namespace {

// One test gives the window wav files of random bytes and looks for those same bytes in what the
// device recorded. The log only tells when enough waits have passed to be worth reading the
// captures; the captures alone decide whether a voice was heard. The ALSA configuration and the
// voice folder have to be in place before the window is made.
constexpr const char* kCaptureDevice = "tallomir_voices_capture";
constexpr int kFiles = 3;
constexpr auto kHangBound = std::chrono::seconds(60);

// The same seed gives the same bytes on each run. The test's seeds 100, 101 and 102 give each file
// its own payload, so a match points to one voice.
Bytes RandomPayload(size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    Bytes bytes(n);
    for (uint8_t& b : bytes)
        b = static_cast<uint8_t>(random());
    return bytes;
}

// A file that can't be opened reads as empty, which counts as a voice not found rather than an
// error.
Bytes ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The match is byte for byte and unbroken, so a resampled, scaled or split payload isn't found. An
// empty needle would match anything.
bool Contains(const Bytes& haystack, const Bytes& needle)
{
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) != haystack.end();
}

TEST(VoicesAudio, RunPlaysRandomVoicesWithOneSecondWaitsIntoTheCaptures)
{
    ScratchDir dir;
    const fs::path captures = dir.Path() / "captures";
    fs::create_directories(captures);
    const fs::path config = dir.Path() / "asound.conf";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement.
    // The shell that runs cat turns $$ into its process id, which keeps the streams in separate
    // files.
    std::ofstream(config) << "pcm." << kCaptureDevice << " {\n"
                          << "    type file\n"
                          << "    slave.pcm { type null }\n"
                          << "    file \"|cat >" << captures.string() << "/stream-$$.raw\"\n"
                          << "    format \"raw\"\n"
                          << "}\n"
                          << "pcm.default pcm." << kCaptureDevice << "\n";
    setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
    setenv("HOME", dir.Path().c_str(), 1);

    ScratchDir::Folder("while awake");
    std::vector<Bytes> payloads;
    for (int i = 0; i < kFiles; ++i) {
        // 4000 bytes of 16-bit mono are 2000 samples, 125 ms at 16000 Hz.
        payloads.push_back(RandomPayload(4000, 100 + i));
        wavbuilder::WriteFile("while awake/voice " + std::to_string(i) + ".wav",
                              wavbuilder::PcmWav(1, 16000, 16, payloads.back()));
    }

    RecordingPrompts prompts;
    InstallTimerPump();
    qndTallomirAPort w;
    ASSERT_TRUE(w.playon.GetData().has_value()) << "the capture device should be the default output";
    // With both bounds at 1 the random wait can only be 1 s, which makes the log text counted
    // below predictable.
    w.minRandSec <<= 1;
    w.maxRandSec <<= 1;
    w.RunClicked();
    ASSERT_EQ(w.run.GetLabel(), "stop");

    // Until every file has been heard twice over, or the bound.
    std::vector<bool> heard(kFiles, false);
    const auto deadline = std::chrono::steady_clock::now() + kHangBound;
    auto waitLines = [&] {
        const std::string log = w.text.GetText();
        size_t count = 0;
        for (size_t at = 0; (at = log.find("RandomNewVoiceWait=1000_msec\n", at)) != std::string::npos; ++at)
            ++count;
        return count;
    };
    while (std::chrono::steady_clock::now() < deadline) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        // With three files, no capture is read before the sixth wait line.
        if (waitLines() < 2 * kFiles)
            continue;
        for (const auto& entry : fs::directory_iterator(captures)) {
            const Bytes bytes = ReadAll(entry.path());
            // A voice once found stays found, whatever later passes read.
            for (int i = 0; i < kFiles; ++i)
                heard[i] = heard[i] || Contains(bytes, payloads[i]);
        }
        if (std::all_of(heard.begin(), heard.end(), [](bool b) { return b; }))
            break;
    }
    w.RunClicked();

    for (int i = 0; i < kFiles; ++i)
        EXPECT_TRUE(heard[i]) << "voice " << i << " never reached the device";
    EXPECT_GE(waitLines(), size_t(2 * kFiles));
    EXPECT_THAT(prompts.Boxes(), testing::IsEmpty());
    const std::string log = w.text.GetText();
    EXPECT_NE(log.find("Started voice 0 file: voice "), std::string::npos);
    EXPECT_NE(log.find("Trying next voice..\n"), std::string::npos);
    EXPECT_NE(log.find("Started playing file: voice "), std::string::npos);
}

} // namespace
