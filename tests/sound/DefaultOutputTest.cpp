// The output chosen at start: on Windows the one that follows the system's
// default output as it changes, MME's sound mapper, listed first among the
// host API's outputs; elsewhere PortAudio's default.
#include "FakePortAudio.h"
#include "SoundSystem.h"

#include <gtest/gtest.h>

namespace {

DeviceRecord Record(int index, int hostApi, int in, int out)
{
    DeviceRecord record;
    record.index = index;
    record.hostApi = hostApi;
    record.maxInputChannels = in;
    record.maxOutputChannels = out;
    return record;
}

TEST(DefaultOutput, FollowsTheSystemThroughTheFirstOutputOfTheDefaultsHostApi)
{
    // MME lists its inputs first, then the output mapper, then each device.
    const std::vector<DeviceRecord> mme = {Record(0, 0, 2, 0), Record(1, 0, 0, 2), Record(2, 0, 0, 2),
                                           Record(3, 0, 0, 8), Record(4, 1, 0, 2)};
    struct Case { const char* name; std::vector<DeviceRecord> devices; int defaultOutput; int chosen; };
    const Case cases[] = {
        {"the preferred device is a real one", mme, 3, 1},
        {"the preferred device is the mapper", mme, 1, 1},
        {"another host API keeps its own first output", mme, 4, 4},
        {"no default output", mme, -1, -1},
        {"a default that has no output channels", mme, 0, 0},
        {"a default not in the list", mme, 9, 9},
        {"no devices", {}, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FollowingOutput(c.devices, c.defaultOutput), c.chosen) << c.name;
}

TEST(DefaultOutput, TheSoundSystemChoosesTheMapperOnWindowsOnly)
{
    fakepa::Reset();
    fakepa::SetDevices({{"Microphone", 0, 2, 0}, {"Microsoft Sound Mapper - Output", 0, 0, 2},
                        {"Speakers (Headset)", 0, 0, 2}});
    fakepa::SetDefaultOutput(2);
    SoundSystem& system = SoundSystem::Get();
    ASSERT_TRUE(system.IsInitialized());
#ifdef _WIN32
    EXPECT_EQ(system.GetDefaultOutputDevice(), 1) << "PortAudio's preferred device stays until a restart";
#else
    EXPECT_EQ(system.GetDefaultOutputDevice(), 2);
#endif
    fakepa::Reset();
}

} // namespace
