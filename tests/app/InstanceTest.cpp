// One player per folder, on the player's side: a later start's command line
// as it reaches a real window (through the request's text, as the channel
// carries it), what the window does, the exit status and the printed answer.

#include "Instance.h"
#include "PlayerTray.h"
#include "WindowDesk.h"
#include "WindowHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

constexpr std::time_t kFirstVoiceAt = 1'800'000'000;

class InstanceTest : public testing::Test, protected WindowHarness {
protected:
    InstanceTest()
    {
        ScratchDir::Folder("while awake");
        ScratchDir::Folder("while asleep");
        ScratchDir::Folder("empty");
        VoiceWav("while awake/a.wav");
        VoiceWav("while asleep/b.wav", 1);
        Open();
        desk = std::make_unique<WindowDesk>(W(), [this] { return clock; });
    }

    // A later start's arguments, over the wire and back, carried out by the player.
    Answer Hand(const Args& args)
    {
        const ParsedOptions parsed = ParseOptions(args);
        EXPECT_EQ(parsed.error, "");
        const std::optional<Request> request = DecodeRequest(EncodeRequest(RequestFor(parsed.options)));
        EXPECT_TRUE(request) << EncodeRequest(RequestFor(parsed.options));
        const std::optional<Answer> answer = DecodeAnswer(EncodeAnswer(Carry(*request, desk->Desk())));
        EXPECT_TRUE(answer);
        return answer.value_or(Answer{-1, ""});
    }

    std::time_t clock = kFirstVoiceAt;
    std::unique_ptr<WindowDesk> desk;
};

TEST_F(InstanceTest, EachCommandActsOnTheRunningPlayerAndSaysWhatItDid)
{
    struct Case {
        Args args;
        bool runningBefore;
        bool runningAfter;
        const char* templateAfter;
        int exitCode;
        const char* printed;
    };
    const Case cases[] = {
        {{"--run"}, false, true, "while awake", 0, "started: while awake\n"},
        {{"--run"}, true, true, "while awake", 0, "running already: while awake\n"},
        {{"--stop"}, true, false, "while awake", 0, "stopped\n"},
        {{"--stop"}, false, false, "while awake", 0, "stopped already\n"},
        {{"--toggle"}, false, true, "while awake", 0, "started: while awake\n"},
        {{"--toggle"}, true, false, "while awake", 0, "stopped\n"},
        {{"--template", "while asleep"}, false, false, "while asleep", 0, "template: while asleep\n"},
        // The list is locked while voices play: stopped, chosen, run again.
        {{"--template", "while asleep"}, true, true, "while asleep", 0, "template: while asleep\n"},
        {{"--template", "while asleep", "--stop"}, true, false, "while asleep", 0, "template: while asleep\nstopped\n"},
        {{"--template", "while asleep", "--run"}, false, true, "while asleep", 0,
         "template: while asleep\nstarted: while asleep\n"},
        {{"--template", "nope", "--run"}, true, true, "while awake", 1, "no template \"nope\" in this folder\n"},
        {{"--template", "empty", "--run"}, false, false, "empty", 1,
         "template: empty\nnot started: no voice could be played in template: empty\n"},
        {{"--hidden"}, true, true, "while awake", 0, ""},
    };
    for (const Case& c : cases) {
        const std::string name = testing::PrintToString(c.args) + (c.runningBefore ? " running" : " stopped");
        ASSERT_TRUE(W().ChooseTemplate("while awake", qndTallomirAPort::Chooser::Person)) << name;
        if (W().IsRunning() != c.runningBefore)
            W().RunClicked();
        ASSERT_EQ(W().IsRunning(), c.runningBefore) << name;
        W().Hide();

        const Answer answer = Hand(c.args);
        EXPECT_EQ(answer.exitCode, c.exitCode) << name;
        EXPECT_EQ(answer.text, c.printed) << name;
        EXPECT_EQ(W().IsRunning(), c.runningAfter) << name;
        EXPECT_EQ(W().curTemplate.GetData(), c.templateAfter) << name;
        EXPECT_FALSE(W().IsShown()) << name << ": only a start without options shows the window";
        // Every voice a run started plays on the template the answer names.
        for (const Voice& voice : Playing())
            EXPECT_EQ(voice.rate, c.runningAfter && std::string(c.templateAfter) == "while asleep" ? 8001 : 8000) << name;
    }
    EXPECT_TRUE(prompts.Boxes().empty()) << "a handed-over command shows no box: " << prompts.Boxes()[0].text;
}

TEST_F(InstanceTest, AStartWithoutOptionsShowsTheHiddenWindow)
{
    for (const Args& args : {Args{}, Args{"--voices-home"}}) {
        W().Hide();
        EXPECT_EQ(Hand(args), (Answer{0, ""}));
        EXPECT_TRUE(W().IsShown()) << testing::PrintToString(args);
    }
}

TEST_F(InstanceTest, StatusNamesStateTemplateAndTheLastVoiceWithItsTime)
{
    EXPECT_EQ(Hand({"--status"}).text, "stopped\ntemplate: while awake\nlast voice: none\n");
    W().RunClicked();
    EXPECT_EQ(Hand({"--status"}),
              (Answer{0, "running\ntemplate: while awake\nlast voice: a.wav at " + LocalTimeText(kFirstVoiceAt) + "\n"}));
    // The same file again (the folder holds one) is a new voice with its own time.
    clock += 3600;
    End(Playing().front());
    time.Advance(30'000);
    ASSERT_FALSE(Playing().empty());
    W().RunClicked();
    EXPECT_EQ(Hand({"--status"}).text,
              "stopped\ntemplate: while awake\nlast voice: a.wav at " + LocalTimeText(kFirstVoiceAt + 3600) + "\n");
}

TEST_F(InstanceTest, TheTrayTellsWhatTheIconShows)
{
    EXPECT_EQ(PlayerTray::TooltipFor(true, "while awake", "a.wav"),
              "Tallomir: running\ntemplate: while awake\nlast voice: a.wav");
    EXPECT_EQ(PlayerTray::TooltipFor(false, "while asleep", ""), "Tallomir: stopped\ntemplate: while asleep\nlast voice: none");
}

TEST(InstanceRequest, OnlyStopAndStatusNeverStartAPlayer)
{
    struct Case {
        Args args;
        Command command;
        bool mayBecomePlayer;
    };
    const Case cases[] = {
        {{}, Command::Show, true},
        {{"--voices-home"}, Command::Show, true},
        {{"--hidden"}, Command::Nothing, true},
        {{"--template", "x"}, Command::Nothing, true},
        {{"--run"}, Command::Run, true},
        {{"--toggle"}, Command::Toggle, true},
        {{"--stop"}, Command::Stop, false},
        {{"--status"}, Command::Status, false},
    };
    for (const Case& c : cases) {
        const Request request = RequestFor(ParseOptions(c.args).options);
        EXPECT_EQ(request.command, c.command) << testing::PrintToString(c.args);
        EXPECT_EQ(MayBecomePlayer(request), c.mayBecomePlayer) << testing::PrintToString(c.args);
    }
    EXPECT_EQ(NoPlayerAnswer(Request{Command::Status, {}}).exitCode, kNoPlayerStatus);
}

TEST(InstanceRequest, TwoCommandsAtOnceAreAWrongCommandLine)
{
    EXPECT_EQ(ParseOptions({"--run", "--stop"}).error, "'--run' and '--stop' exclude each other");
    EXPECT_EQ(ParseOptions({"--toggle", "--status"}).error, "'--toggle' and '--status' exclude each other");
    EXPECT_EQ(ParseOptions({"--status", "--template", "x"}).error, "'--status' and '--template' exclude each other");
    EXPECT_EQ(ParseOptions({"--hidden=1"}).error, "option '--hidden' takes no value");
}

TEST(InstanceRequest, WhatCameOverTheWireIsReadOnlyWhenWhole)
{
    // A template's name is any bytes a folder's name can hold, line feeds too.
    const Request odd{Command::Run, std::string("a\nb [c]")};
    EXPECT_EQ(DecodeRequest(EncodeRequest(odd)), odd);
    for (const char* bad : {"", "dance", "run\n", "Run", "status \n"})
        EXPECT_EQ(DecodeRequest(bad), std::nullopt) << bad;
    for (const char* bad : {"", "0", "x\n", "-1\n", "1000\n"})
        EXPECT_EQ(DecodeAnswer(bad), std::nullopt) << bad;
    EXPECT_EQ(DecodeAnswer("3\nno player\n"), (Answer{3, "no player\n"}));
}

TEST(InstanceKey, OneFolderOneNameWhateverTheWayThere)
{
    ScratchDir dir;
    ScratchDir::Folder("a/b");
    ScratchDir::Folder("c");
    const std::string key = InstanceKey("a/b");
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(InstanceKey(dir.Path() / "a" / "b"), key);
    EXPECT_EQ(InstanceKey("c/../a/b"), key);
    EXPECT_NE(InstanceKey("c"), key);
    EXPECT_NE(InstanceKey("a"), key);
#ifdef _WIN32
    EXPECT_EQ(InstanceKey("A/B"), key);
#else
    std::filesystem::create_directory_symlink(dir.Path() / "a" / "b", "link");
    EXPECT_EQ(InstanceKey("link"), key);
#endif
}

}  // namespace
