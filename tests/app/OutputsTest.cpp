// "PlayOn->" as outputs come and go: the choice stays the person's, a voice
// while it is away plays on the default with one line in the log, and on it
// again once it is back. Devices through the fake PortAudio; on Linux the
// sound server's sinks as the watch hands them to the sound system.
#include "WindowHarness.h"

#include "SoundSystem.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

class Outputs : public testing::Test {
protected:
    Outputs()
    {
        ScratchDir::Folder("while awake");
        ScratchDir::Folder("while asleep");
        WindowHarness::VoiceWav("while asleep/a.wav");
        WindowHarness::VoiceWav("while asleep/b.wav", 1);
    }
    ~Outputs() override { SoundSystem::Get().SetServerSinks(std::nullopt); }

    qndTallomirAPort& Open()
    {
        qndTallomirAPort& w = h.Open();
        h.ChooseTemplate("while asleep");
        return w;
    }
    std::vector<std::string> Entries()
    {
        std::vector<std::string> entries;
        for (int i = 0; i < h.W().playon.GetCount(); ++i)
            entries.push_back(h.W().playon.GetValue(i));
        return entries;
    }
    std::string Chosen()
    {
        const int i = h.W().playon.GetIndex();
        return i < 0 ? std::string() : h.W().playon.GetValue(i);
    }
    // The person's choice, as the list's action reports it.
    void Choose(const std::string& text)
    {
        for (int i = 0; i < h.W().playon.GetCount(); ++i)
            if (h.W().playon.GetValue(i) == text)
                h.W().playon.SetData(h.W().playon.GetKey(i));
        ASSERT_EQ(Chosen(), text);
    }
    void EndVoice() { h.End(h.Playing().at(0)); }
    // The voice after the wait the last one's end armed.
    WindowHarness::Voice AfterWait()
    {
        h.time.Advance(h.LastWait());
        return h.Playing().at(0);
    }
    WindowHarness::Voice Next()
    {
        EndVoice();
        return AfterWait();
    }
    std::vector<std::string> LinesWith(const std::string& start)
    {
        std::vector<std::string> lines;
        for (const std::string& line : h.Log())
            if (line.starts_with(start))
                lines.push_back(line);
        return lines;
    }

    WindowHarness h;
};

TEST_F(Outputs, ADeviceGoneKeepsItsEntryPlaysOnTheDefaultSaidOnceAndPlaysThereAgainWhenBack)
{
    const fakepa::Device speakers{"Speakers"}, headset{"Headset"}, hdmi{"HDMI"};
    h.SetDevices({speakers, headset}, 0);
    qndTallomirAPort& w = Open();
    Choose("Headset (index= 1, in/out= 0/2, API= 0");

    // Another device comes: listed, and the choice stays.
    h.SetDevices({speakers, headset, hdmi}, 0);
    w.OutputsChanged();
    EXPECT_THAT(Entries(), ElementsAre("Speakers (index= 0, in/out= 0/2, API= 0", "Headset (index= 1, in/out= 0/2, API= 0",
                                       "HDMI (index= 2, in/out= 0/2, API= 0"));
    EXPECT_EQ(Chosen(), "Headset (index= 1, in/out= 0/2, API= 0");
    w.RunClicked();
    EXPECT_EQ(h.Playing().at(0).device, 1);

    // The headset goes: its entry stays chosen, the next voices play on the
    // default, and the log says so once. (Windows reads PortAudio's list
    // again only once no stream is open.)
    EndVoice();
    h.SetDevices({speakers, hdmi}, 0);
    w.OutputsChanged();
    EXPECT_THAT(Entries(), ElementsAre("Speakers (index= 0, in/out= 0/2, API= 0", "HDMI (index= 1, in/out= 0/2, API= 0",
                                       "Headset (index= 1, in/out= 0/2, API= 0"));
    EXPECT_EQ(Chosen(), "Headset (index= 1, in/out= 0/2, API= 0");
    EXPECT_EQ(AfterWait().device, 0);
    EXPECT_EQ(Next().device, 0);
    EXPECT_THAT(LinesWith("Output "), ElementsAre("Output gone, playing on the default one: Headset"));
    EXPECT_THAT(h.prompts.Boxes(), IsEmpty());
    EXPECT_TRUE(w.IsRunning());

    // Back, at another index: the next voice plays on it.
    EndVoice();
    h.SetDevices({speakers, hdmi, headset}, 0);
    w.OutputsChanged();
    EXPECT_EQ(Chosen(), "Headset (index= 2, in/out= 0/2, API= 0");
    EXPECT_EQ(Entries().size(), 3u) << "the entry kept while it was away is gone";
    EXPECT_EQ(AfterWait().device, 2);
    EXPECT_THAT(LinesWith("Output "), ElementsAre("Output gone, playing on the default one: Headset",
                                                  "Output back, playing on it again: Headset"));
    EXPECT_EQ(w.ChosenOutputName(), "Headset");
    w.RunClicked();
}

TEST_F(Outputs, NothingChosenTakesTheDefaultAndAChoiceIsFoundByNameOrDescription)
{
    h.SetDevices({{"Mic", 0, 2, 0}}, 0);
    qndTallomirAPort& w = Open();
    EXPECT_TRUE(Entries().empty());
    // The first output to come is chosen, as at a first start, being the default.
    h.SetDevices({{"Mic", 0, 2, 0}, {"Speakers"}}, 1);
    w.OutputsChanged();
    EXPECT_EQ(Chosen(), "Speakers (index= 1, in/out= 0/2, API= 0");

    EXPECT_FALSE(w.ChooseOutput("Nowhere"));
    w.ChooseOutputAtStart("Nowhere");
    EXPECT_THAT(LinesWith("Output "), ElementsAre("Output not found, playing on the default one: Nowhere"));
    EXPECT_EQ(Chosen(), "Speakers (index= 1, in/out= 0/2, API= 0");
}

#ifndef _WIN32
TEST_F(Outputs, TheServersSinksAreListedByDescriptionAndPlayedByNameThroughThePulsePlugin)
{
    h.SetDevices({{"pulse", 0, 32, 32}, {"default", 0, 32, 32}}, 1);
    SoundSystem& sound = SoundSystem::Get();
    sound.SetServerSinks(std::vector<ServerSink>{{"kitchen", "Kitchen", 2}, {"hdmi.0", "HDMI \"Living\" Room", 6}});
    qndTallomirAPort& w = Open();
    // The sinks' numbers are the process's: another test may have numbered some first.
    ASSERT_EQ(Entries().size(), 3u);
    EXPECT_EQ(Entries()[0], "default (index= 1, in/out= 32/32, API= 0") << "ALSA's names for the server: one entry";
    EXPECT_THAT(Entries()[1], testing::StartsWith("Kitchen (index= 10"));
    EXPECT_THAT(Entries()[1], testing::EndsWith(", in/out= 0/2, API= 0"));
    EXPECT_THAT(Entries()[2], testing::StartsWith("HDMI \"Living\" Room (index= 10"));
    EXPECT_EQ(Chosen(), "default (index= 1, in/out= 32/32, API= 0");

    w.RunClicked();
    EXPECT_EQ(h.Playing().at(0).device, 1);
    EXPECT_EQ(h.Playing().at(0).alsaDevice, "");
    w.RunClicked();

    Choose(Entries()[1]);
    EXPECT_EQ(w.ChosenOutputName(), "kitchen");
    w.RunClicked();
    EXPECT_EQ(h.Playing().at(0).device, paUseHostApiSpecificDeviceSpecification);
    EXPECT_EQ(h.Playing().at(0).alsaDevice, "pulse:\"kitchen\"");

    // The sink unloaded, loaded again: the default meanwhile, then the sink.
    const std::string kitchenEntry = Entries()[1];
    sound.SetServerSinks(std::vector<ServerSink>{{"hdmi.0", "HDMI \"Living\" Room", 6}});
    w.OutputsChanged();
    EXPECT_EQ(Chosen(), kitchenEntry);
    const WindowHarness::Voice away = Next();
    EXPECT_EQ(away.device, 1);
    EXPECT_EQ(away.alsaDevice, "");
    sound.SetServerSinks(std::vector<ServerSink>{{"hdmi.0", "HDMI \"Living\" Room", 6}, {"kitchen", "Kitchen", 2}});
    w.OutputsChanged();
    EXPECT_EQ(Chosen(), kitchenEntry) << "a sink keeps its number while it is away";
    EXPECT_EQ(Next().alsaDevice, "pulse:\"kitchen\"");
    EXPECT_THAT(LinesWith("Output "), ElementsAre("Output gone, playing on the default one: Kitchen",
                                                  "Output back, playing on it again: Kitchen"));

    // A name that would be read as more than one argument stays one.
    Choose(Entries()[0].starts_with("HDMI") ? Entries()[0] : Entries()[1]);
    EXPECT_EQ(Next().alsaDevice, "pulse:\"hdmi.0\"");
    w.RunClicked();
    sound.SetServerSinks(std::vector<ServerSink>{{"a\"b\\c", "Odd", 2}});
    w.OutputsChanged();
    ASSERT_TRUE(w.ChooseOutput("Odd"));
    w.RunClicked();
    EXPECT_EQ(h.Playing().at(0).alsaDevice, "pulse:\"a\\\"b\\\\c\"");
    w.RunClicked();
}
#endif

TEST_F(Outputs, PortAudioIsReadAgainOnlyWhileNoStreamIsOpen)
{
    h.SetDevices({{"Speakers"}}, 0);
    qndTallomirAPort& w = Open();
    SoundSystem& sound = SoundSystem::Get();
    w.RunClicked();
    ASSERT_EQ(h.Playing().size(), 1u);
    const int terminates = fakepa::CountCalls("Pa_Terminate");
    EXPECT_FALSE(sound.ReadDevicesAgain()) << "a stream is open";
    EXPECT_EQ(fakepa::CountCalls("Pa_Terminate"), terminates);
    w.RunClicked();
    EXPECT_TRUE(sound.ReadDevicesAgain()) << "Stop closed every stream";
    EXPECT_EQ(fakepa::CountCalls("Pa_Terminate"), terminates + 1);
    EXPECT_TRUE(sound.IsInitialized());
}

}  // namespace
