// Windows' outputs by their full names: MME's names cut at 31 characters
// completed from the endpoint's friendly name, through a stand-in for
// Windows, and the real lookup on the devices Wine gives.
#include "win32/EndpointNames.h"
#include "SoundSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

namespace {

constexpr unsigned kMapper = EndpointLookup::kSoundMapper;

// Windows as a test tells it: each name with its waveOut id, and each id's
// endpoint name; what it is asked for is counted.
struct FakeWindows {
    std::optional<unsigned> id;
    std::optional<std::string> endpointName;
    int asked = 0;

    EndpointLookup Lookup()
    {
        return {[this](int, const std::string&) { ++asked; return id; },
                [this](unsigned) { ++asked; return endpointName; }};
    }
};

TEST(EndpointNames, CompletesOnlyANameMmeCut)
{
    struct Case {
        const char* what;
        std::string mmeName;
        std::optional<unsigned> id;
        std::optional<std::string> endpointName;
        std::string shown;
    };
    const std::string cut = "Speakers (High Definition Audio";  // 31 characters
    const std::string full = "Speakers (High Definition Audio Device)";
    const Case cases[] = {
        {"a cut name completed", cut, 2, full, full},
        {"an uncut name kept", "Speakers (USB Audio)", 2, "Speakers (USB Audio) 2", "Speakers (USB Audio)"},
        {"one character short of the cut kept", cut.substr(0, 30), 2, full, cut.substr(0, 30)},
        {"the sound mapper keeps its 31 characters", "Microsoft Sound Mapper - Output", kMapper,
         "Microsoft Sound Mapper - Output device", "Microsoft Sound Mapper - Output"},
        {"no waveOut device found kept", cut, std::nullopt, full, cut},
        {"no endpoint name kept", cut, 2, std::nullopt, cut},
        {"an endpoint renamed kept", cut, 2, "Kitchen", cut},
        {"an endpoint name of the same length kept", cut, 2, cut, cut},
        {"an endpoint name that differs inside the cut kept", cut, 2, "Speakers (High Definition Audlo Device)", cut},
        {"31 characters in 32 bytes completed", "Zvočniki (High Definition Audio", 0,
         "Zvočniki (High Definition Audio Device)", "Zvočniki (High Definition Audio Device)"},
        {"31 bytes in 30 characters kept", "Zvočniki (High Definition Audi", 0,
         "Zvočniki (High Definition Audio Device)", "Zvočniki (High Definition Audi"},
        {"a character beyond the basic plane counts two", "🔊 Speakers (High Definition Au", 0,
         "🔊 Speakers (High Definition Audio)", "🔊 Speakers (High Definition Audio)"},
    };
    for (const Case& c : cases) {
        FakeWindows windows{c.id, c.endpointName};
        EXPECT_EQ(FullOutputName(5, c.mmeName, windows.Lookup()), c.shown) << c.what;
    }
}

TEST(EndpointNames, AsksWindowsNothingForANameItDidNotCut)
{
    FakeWindows windows{0, "Speakers (USB Audio) 2"};
    FullOutputName(3, "Speakers (USB Audio)", windows.Lookup());
    EXPECT_EQ(windows.asked, 0) << "a list of short names costs no driver messages";
}

// Wine names each PulseAudio sink by its description. The session's test
// script gives its sinks long descriptions and names them here (one a line),
// so each must come out whole.
std::vector<std::string> ExpectedFullNames()
{
    std::vector<std::string> names;
    const char* given = std::getenv("TALLOMIR_EXPECT_OUTPUTS");
    std::istringstream lines(given ? given : "");
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            names.push_back(line);
    return names;
}

TEST(EndpointNames, TheSystemsOutputsByTheirFullNames)
{
    const SoundSystem& system = SoundSystem::Get();
    ASSERT_TRUE(system.IsInitialized());
    const EndpointLookup windows = SystemEndpointLookup();
    std::vector<std::string> shown;
    bool mapperSeen = false;
    for (const DeviceRecord& device : system.GetDevices()) {
        if (device.maxOutputChannels <= 0)
            continue;
        // Every MME output PortAudio lists is one of waveOut's, the mapper first.
        const std::optional<unsigned> id = windows.waveOutId(device.index, device.name);
        ASSERT_TRUE(id.has_value()) << device.name << " (PortAudio's device " << device.index << ")";
        EXPECT_EQ(*id == kMapper, !mapperSeen) << device.name;
        mapperSeen = true;
        const std::optional<std::string> endpoint = *id == kMapper ? std::nullopt : windows.endpointName(*id);
        const std::string full = FullOutputName(device.index, device.name);
        std::cout << "device " << device.index << " \"" << device.name << "\": waveOut "
                  << (*id == kMapper ? std::string("mapper") : std::to_string(*id)) << ", endpoint \""
                  << endpoint.value_or("(none)") << "\", shown \"" << full << "\"\n";
        EXPECT_TRUE(full == device.name || full.starts_with(device.name)) << full;
        shown.push_back(full);
    }
    for (const std::string& expected : ExpectedFullNames())
        EXPECT_NE(std::find(shown.begin(), shown.end(), expected), shown.end()) << expected << " not in the list";
}

}  // namespace
