// The Linux watch on a private PulseAudio (the session's): it hands the
// server's sinks to the sound system at once, tells of a sink loaded or
// unloaded, and tells nothing once it is gone.
#include "OutputWatch.h"
#include "SoundSystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

bool Listed(const std::string& name)
{
    const std::vector<Output> outputs = SoundSystem::Get().GetOutputs();
    return std::any_of(outputs.begin(), outputs.end(), [&](const Output& o) { return o.name == name; });
}

// Waits for the state, not for a time: the limit only ends a test that fails.
template <typename Done> bool WaitFor(Done done)
{
    const auto limit = Clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (Clock::now() > limit)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

TEST(OutputWatch, ListsTheServersSinksAndTellsEachComingAndGoing)
{
    ASSERT_NE(std::getenv("PULSE_SERVER"), nullptr) << "run in a session with a PulseAudio";
    std::atomic<int> told{0};
    {
        const OutputWatch watch([&] { ++told; });
        EXPECT_TRUE(Listed("tallomir_sink")) << "the first list is there once the watch is made";
        const int before = told;

        const auto loaded = Clock::now();
        ASSERT_EQ(std::system("pactl load-module module-null-sink sink_name=porch "
                              "sink_properties=device.description=Porch >/dev/null"), 0);
        ASSERT_TRUE(WaitFor([&] { return told > before && Listed("porch"); }));
        std::printf("a sink loaded was told after %.3f s\n",
                    std::chrono::duration<double>(Clock::now() - loaded).count());

        const int loadedTold = told;
        // Every null sink goes, and the session's own comes back.
        ASSERT_EQ(std::system("pactl unload-module module-null-sink && "
                              "pactl load-module module-null-sink sink_name=tallomir_sink >/dev/null"), 0);
        ASSERT_TRUE(WaitFor([&] { return told > loadedTold && !Listed("porch") && Listed("tallomir_sink"); }));
    }
    const int after = told;
    ASSERT_EQ(std::system("pactl load-module module-null-sink sink_name=late >/dev/null"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(told, after) << "a watch that is gone tells nothing";
    SoundSystem::Get().SetServerSinks(std::nullopt);
}

}  // namespace
