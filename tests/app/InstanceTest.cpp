// One player per folder, on the player's side: a later start's command line
// as it reaches a real window (through the request's text, as the channel
// carries it), what the window does, the exit status and the printed answer.

#include "Instance.h"
#include "PlayerDoor.h"
#include "PlayerTray.h"
#include "WindowHarness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;

// A fixed start for the hand-moved clock, so the time a status answer prints can be worked out in
// the test.
constexpr std::time_t kFirstVoiceAt = 1'800'000'000;

// A real window in a scratch folder with a door built on it, as a running player has. Tests send
// requests through the door and read the result off the window.
class InstanceTest : public testing::Test, protected WindowHarness {
protected:
    // The folders and voices must be there before the window opens on them. The second voice is
    // made with an extra 1, which gives it a rate of 8001 instead of 8000: a playing voice's rate
    // then tells which template it came from.
    InstanceTest()
    {
        ScratchDir::Folder("while awake");
        ScratchDir::Folder("while asleep");
        ScratchDir::Folder("empty");
        VoiceWav("while awake/a.wav");
        VoiceWav("while asleep/b.wav", 1);
        Reopen();
    }

    void Reopen()
    {
        // The old door works on a view of the old window, so it has to go before that window is
        // replaced.
        door.reset();
        Open();
        // The door gets a function, not a time: it reads the member at each call, so a test that
        // moves the clock moves the door's time with it.
        door = std::make_unique<PlayerDoor>(PlayerViewOf(W()), [this] { return clock; });
    }

    // A later start's arguments, over the wire and back, carried out by the player.
    Answer Hand(const Args& args)
    {
        const ParsedOptions parsed = ParseOptions(args);
        EXPECT_EQ(parsed.error, "");
        // Encoding and decoding again puts the request through the same text a second process
        // would send, so a field lost on the wire shows up as a wrong action. The checks here are
        // EXPECT because ASSERT can only stand in a function returning void.
        const std::optional<Request> request = DecodeRequest(EncodeRequest(RequestFor(parsed.options)));
        EXPECT_TRUE(request) << EncodeRequest(RequestFor(parsed.options));
        const std::optional<Answer> answer =
            DecodeAnswer(EncodeAnswer(door->Enter(*request, PlayerDoor::From::LaterStart)));
        EXPECT_TRUE(answer);
        // An exit code of -1 matches none of the expected answers, so an unreadable answer also
        // fails the caller's comparison.
        return answer.value_or(Answer{-1, ""});
    }

    // Separate from the harness's time, which drives the timers: advancing one does not move the
    // other.
    std::time_t clock = kFirstVoiceAt;
    // As a member of the derived class it is destroyed before the harness base, so the door goes
    // before the window it works on.
    std::unique_ptr<PlayerDoor> door;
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
    // The rows do not build on each other: the loop brings the player back to "while awake" and to
    // the row's running state first. An unknown template refuses the whole request, so "nope" with
    // --run leaves a running player as it was, while "empty" is chosen and only the start fails.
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
        // Stopped first: the list's choice leaves the voices of a run alone.
        if (W().IsRunning())
            W().RunClicked();
        ASSERT_TRUE(W().ChooseTemplate("while awake", qndTallomirAPort::Chooser::Person)) << name;
        // The player is stopped at this point, so one click starts it where the row wants it
        // running.
        if (W().IsRunning() != c.runningBefore)
            W().RunClicked();
        ASSERT_EQ(W().IsRunning(), c.runningBefore) << name;
        // Hidden first, or the check below that the command leaves the window hidden would prove
        // nothing.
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
    // The message reads the first box only when the check fails, and then there is one.
    EXPECT_TRUE(prompts.Boxes().empty()) << "a handed-over command shows no box: " << prompts.Boxes()[0].text;
}

TEST_F(InstanceTest, AStartWithoutOptionsShowsTheHiddenWindow)
{
    // --voices-home says where to look, not what to do, so it counts as a plain start and shows
    // the window as well.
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
    // Stops the run. The last voice and its time must outlive it: status then says "stopped" but
    // still names a.wav, one hour after the first.
    W().RunClicked();
    EXPECT_EQ(Hand({"--status"}).text,
              "stopped\ntemplate: while awake\nlast voice: a.wav at " + LocalTimeText(kFirstVoiceAt + 3600) + "\n");
}

// Every request from outside the window, while a box stands (its loop
// running below, as the About box's here) and while none does: what the
// answer says, what the player does once the box has closed, and that the
// box stays the only one.
TEST_F(InstanceTest, EveryRequestComesThroughOneDoorAndWaitsForAStandingBox)
{
    using From = PlayerDoor::From;
    // One request and where it came from; rows that give no origin stand for a later start's
    // command line.
    struct Asked {
        Request request;
        From from = From::LaterStart;
    };
    const Request run{Command::Run, std::nullopt}, stop{Command::Stop, std::nullopt};
    const Request toggle{Command::Toggle, std::nullopt}, status{Command::Status, std::nullopt};
    const Request asleep{Command::Nothing, std::string("while asleep")};
    const std::string held = kHeldText;
    // One row serves both passes, with and without a box: the end state must be the same, while
    // the answer may differ, since a held request can only say that it waits.
    struct Case {
        const char* name;
        bool runningBefore;
        std::vector<Asked> asked;
        bool scheduleSwitch;  // the night's switch comes after what is asked
        bool runningAfter;
        const char* templateAfter;
        // Answer to the last request: with no box, and while one stands.
        Answer now;
        Answer whileBox;
        // Compared only in the pass with a box, where requests fold. Two toggles on a running
        // player cancel out and start 0 voices; without a box they stop it and start it again,
        // which opens a new one.
        int voicesStarted;  // from the moment the first request came
        // Who the window reports as having chosen the template; empty means that no choice may be
        // reported at all.
        std::optional<TemplateView::Chooser> chooser;
    };
    // Three toggles on a running player show the folding: carried out one by one they stop, start
    // and stop; held behind a box they shrink to a single toggle, which stops. Both ways end
    // stopped. An unknown template, a status and a plain start are answered the same in both
    // passes, so they need not wait for the box.
    const Case cases[] = {
        {"--run", false, {{run}}, false, true, "while awake", {0, "started: while awake\n"}, {0, held}, 1, {}},
        {"--run twice is one run", false, {{run}, {run}}, false, true, "while awake",
         {0, "running already: while awake\n"}, {0, held}, 1, {}},
        {"--stop", true, {{stop}}, false, false, "while awake", {0, "stopped\n"}, {0, held}, 0, {}},
        {"--toggle", false, {{toggle}}, false, true, "while awake", {0, "started: while awake\n"}, {0, held}, 1, {}},
        {"--toggle twice", false, {{toggle}, {toggle}}, false, false, "while awake", {0, "stopped\n"}, {0, held}, 0, {}},
        {"--toggle three times", true, {{toggle}, {toggle}, {toggle}}, false, false, "while awake", {0, "stopped\n"},
         {0, held}, 0, {}},
        {"--template", true, {{asleep}}, false, true, "while asleep", {0, "template: while asleep\n"}, {0, held}, 1,
         TemplateView::Chooser::LaterStart},
        {"--template unknown", true, {{{Command::Run, std::string("nope")}}}, false, true, "while awake",
         {1, "no template \"nope\" in this folder\n"}, {1, "no template \"nope\" in this folder\n"}, 0, {}},
        {"--status", false, {{status}}, false, false, "while awake",
         {0, "stopped\ntemplate: while awake\nlast voice: none\n"},
         {0, "stopped\ntemplate: while awake\nlast voice: none\n"}, 0, {}},
        {"no option shows", false, {{Request{}}}, false, false, "while awake", {0, ""}, {0, ""}, 0, {}},
        {"--hidden asks nothing", true, {{{Command::Nothing, std::nullopt}}}, false, true, "while awake", {0, ""},
         {0, ""}, 0, {}},
        {"media keys' PlayPause", false, {{toggle, From::Person}}, false, true, "while awake",
         {0, "started: while awake\n"}, {0, held}, 1, {}},
        {"media keys' PlayPause twice", true, {{toggle, From::Person}, {toggle, From::Person}}, false, true,
         "while awake", {0, "started: while awake\n"}, {0, held}, 0, {}},
        {"tray's Stop", true, {{stop, From::Person}}, false, false, "while awake", {0, "stopped\n"}, {0, held}, 0, {}},
        {"tray's template", false, {{asleep, From::Person}}, false, false, "while asleep",
         {0, "template: while asleep\n"}, {0, held}, 0, TemplateView::Chooser::Person},
        {"schedule's switch", true, {}, true, true, "while asleep", {}, {}, 1, TemplateView::Chooser::Schedule},
        {"--toggle, then the switch", true, {{toggle}}, true, false, "while asleep", {0, "stopped\n"}, {0, held}, 0,
         TemplateView::Chooser::Schedule},
    };
    for (const bool boxStands : {false, true}) {
        for (const Case& c : cases) {
            const std::string name = std::string(c.name) + (boxStands ? ", a box standing" : ", no box");
            // A new window for each row: "last voice: none" holds again, and the hook that refers
            // to the previous row's local variable is gone with its window.
            Reopen();
            if (c.runningBefore)
                W().RunClicked();
            ASSERT_EQ(W().IsRunning(), c.runningBefore) << name;
            W().Hide();
            std::optional<TemplateView::Chooser> chooser;
            W().WhenTemplateChosen << [&](TemplateView::Chooser by) { chooser = by; };
            // Counted after the row's own run has begun, so the voice of that run is not taken for
            // one the requests started.
            const int startedBefore = Opened();
            int switches = 0;
            std::optional<Answer> last;
            int standing = 0, mostStanding = 0;
            // Shared by both passes, so the requests are the same whether they come from inside
            // the box's loop or directly. Only the last answer is kept.
            const auto ask = [&] {
                for (const Asked& asked : c.asked)
                    last = door->Enter(asked.request, asked.from);
                if (!c.scheduleSwitch)
                    return;
                // The switch goes through the door as well, so it waits for the box like a request
                // and comes after those already asked.
                door->EnterSwitch([&] {
                    ++switches;
                    W().SwitchTemplate("while asleep", TemplateView::Chooser::Schedule);
                });
            };
            prompts.Clear();
            prompts.whileOpen = [&](const RecordingPrompts::Box&) {
                // Counts nesting: a box opened from inside this hook would raise the count to 2,
                // and the maximum keeps that after both have closed.
                mostStanding = std::max(mostStanding, ++standing);
                // Inside the box's loop: what is asked now must wait.
                ask();
                EXPECT_EQ(W().IsRunning(), c.runningBefore) << name << ": carried out inside the box's loop";
                EXPECT_EQ(switches, 0) << name << ": the switch ran inside the box's loop";
                --standing;
            };
            if (boxStands)
                W().AboutClicked();
            else
                ask();
            // Runs what is due without letting time pass. Requests held during the box are carried
            // out here, after its loop has ended, and no voice wait can run out meanwhile.
            time.Advance(0);
            // The hook refers to variables of this round, which end with it, so it must not stay
            // installed.
            prompts.whileOpen = nullptr;

            EXPECT_EQ(prompts.Boxes().size(), boxStands ? 1u : 0u) << name;
            EXPECT_LE(mostStanding, 1) << name;
            // The row with only the schedule's switch asks nothing and so has no answer to
            // compare.
            if (!c.asked.empty()) {
                EXPECT_EQ(last, boxStands ? c.whileBox : c.now) << name;
            }
            EXPECT_EQ(switches, c.scheduleSwitch ? 1 : 0) << name;
            EXPECT_EQ(W().IsRunning(), c.runningAfter) << name;
            EXPECT_EQ(W().curTemplate.GetData(), c.templateAfter) << name;
            EXPECT_EQ(chooser, c.chooser) << name;
            // A default request is the plain start, the one that shows the window. The --hidden
            // row differs from it by its command alone and must leave the window hidden.
            EXPECT_EQ(W().IsShown(), c.asked.size() == 1 && c.asked[0].request == Request{}) << name;
            // Folded while the box stood, a request starts no voice of its own.
            if (boxStands) {
                EXPECT_EQ(Opened() - startedBefore, c.voicesStarted) << name;
            }
            // Nothing may stay behind in the door, or it would be carried out at some later
            // moment.
            EXPECT_EQ(door->Held(), std::nullopt) << name;
        }
    }
}

// A template with a broken file: Run opens its box (the run goes on for the
// other chains). Thousands of toggles while it stands never open a box
// inside it; they fold into one, carried out once it has closed: Stop.
TEST_F(InstanceTest, ABrokenVoiceBoxTakesNoRequestsInsideItsLoop)
{
    // With the good voice gone, the broken file is the only one Run can pick, so its box is
    // certain to open.
    std::filesystem::remove("while awake/a.wav");
    {
        std::FILE* file = std::fopen("while awake/bad.wav", "wb");
        ASSERT_TRUE(file);
        std::fputs("not a wave file", file);
        std::fclose(file);
    }
    // The window is opened again only now, so that it meets the folder as changed.
    Reopen();
    // Odd on purpose: toggles cancel in pairs, so 4001 leave one, which stops the running player.
    // An even number would leave nothing to carry out.
    constexpr int kToggles = 4001;
    int standing = 0, mostStanding = 0;
    std::vector<Answer> answers;
    prompts.whileOpen = [&](const RecordingPrompts::Box&) {
        mostStanding = std::max(mostStanding, ++standing);
        // The opening request was answered before this hook ran, though its call has not yet
        // returned.
        EXPECT_EQ(answers.size(), 1u) << "the start that opened the box waits for it";
        // A later start's toggle and the media keys' PlayPause, again and again.
        for (int i = 0; i < kToggles; ++i) {
            // Odd turns come from a person and even ones from a later start, so the two origins
            // must fold together and not each into a toggle of its own.
            const Answer answer = door->Enter(Request{Command::Toggle, std::nullopt},
                                              i % 2 ? PlayerDoor::From::Person : PlayerDoor::From::LaterStart);
            ASSERT_EQ(answer, (Answer{0, kHeldText})) << i;
        }
        --standing;
    };
    // The start whose toggle opened the box has its answer as the box opens.
    door->Ask(Request{Command::Toggle, std::nullopt}, [&](const Answer& answer) {
        // Tests the moment of the answer: a later start would otherwise hang until someone closed
        // the box.
        EXPECT_TRUE(BoxStands()) << "answered only once the box closed";
        answers.push_back(answer);
    });
    // Ask has returned and the box is closed, and there is still one answer: the request is not
    // answered again when its work ends.
    EXPECT_EQ(answers, (std::vector<Answer>{{0, kBoxOpenedText}}));
    prompts.whileOpen = nullptr;
    ASSERT_EQ(prompts.Boxes().size(), 1u);
    // Closing the box does not carry out the held toggle by itself; it waits for the timers, which
    // is why the player still runs on the next line.
    ASSERT_EQ(door->Held(), (Request{Command::Toggle, std::nullopt}));
    ASSERT_TRUE(W().IsRunning());
    time.Advance(0);
    EXPECT_EQ(mostStanding, 1) << "a box opened inside another";
    EXPECT_FALSE(W().IsRunning()) << "the toggles folded to one: Stop";
    EXPECT_EQ(door->Held(), std::nullopt);
    EXPECT_EQ(prompts.Boxes().size(), 1u);
    // Without a box, the answer says what was done.
    door->Ask(Request{Command::Status, std::nullopt}, [&](const Answer& answer) { answers.push_back(answer); });
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_TRUE(answers[1].text.starts_with("stopped\n")) << answers[1].text;
}

TEST_F(InstanceTest, TheTrayTellsWhatTheIconShows)
{
    // The voice's name is passed as it is, and an empty one is shown as "none", the same word the
    // status answer uses.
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
    // Choosing a template or staying hidden is no command, yet such a start may become the player.
    // Stop and status alone have nothing to do where none runs.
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
    // With no player to ask, status still has an exit code of its own, so a script can tell this
    // from a stopped player.
    EXPECT_EQ(NoPlayerAnswer(Request{Command::Status, {}}).exitCode, kNoPlayerStatus);
}

TEST(InstanceRequest, TwoCommandsAtOnceAreAWrongCommandLine)
{
    // The error names both options, so the person sees which pair clashes. A status request only
    // reads, so it may not be joined with a choice of template either.
    EXPECT_EQ(ParseOptions({"--run", "--stop"}).error, "'--run' and '--stop' exclude each other");
    EXPECT_EQ(ParseOptions({"--toggle", "--status"}).error, "'--toggle' and '--status' exclude each other");
    EXPECT_EQ(ParseOptions({"--status", "--template", "x"}).error, "'--status' and '--template' exclude each other");
    EXPECT_EQ(ParseOptions({"--hidden=1"}).error, "option '--hidden' takes no value");
}

TEST(InstanceRequest, WhatCameOverTheWireIsReadOnlyWhenWhole)
{
    // A template's name is any bytes a folder's name can hold, line feeds too.
    const Request odd{Command::Run, std::string("a\nb [c]")};
    // The line feed inside the name must not be taken for the end of a field.
    EXPECT_EQ(DecodeRequest(EncodeRequest(odd)), odd);
    // Commands are matched exactly: another case, a trailing line feed or a trailing space is
    // refused rather than trimmed.
    for (const char* bad : {"", "dance", "run\n", "Run", "status \n"})
        EXPECT_EQ(DecodeRequest(bad), std::nullopt) << bad;
    // An answer is an exit code, a line feed and the text. "0" lacks the line feed, "x" is no
    // number, and -1 and 1000 are outside the range accepted.
    for (const char* bad : {"", "0", "x\n", "-1\n", "1000\n"})
        EXPECT_EQ(DecodeAnswer(bad), std::nullopt) << bad;
    // Only the first line feed divides: 3 is the code, and the text keeps its own line feed at the
    // end.
    EXPECT_EQ(DecodeAnswer("3\nno player\n"), (Answer{3, "no player\n"}));
}

TEST(InstanceKey, OneFolderOneNameWhateverTheWayThere)
{
    // The relative paths below are resolved inside this folder, as the comparison with its
    // absolute path shows.
    ScratchDir dir;
    ScratchDir::Folder("a/b");
    ScratchDir::Folder("c");
    const std::string key = InstanceKey("a/b");
    EXPECT_EQ(key.size(), 16u);
    EXPECT_EQ(InstanceKey(dir.Path() / "a" / "b"), key);
    // The folder c exists, so going in and out again is a real detour that leads to the same
    // place.
    EXPECT_EQ(InstanceKey("c/../a/b"), key);
    EXPECT_NE(InstanceKey("c"), key);
    // A parent folder is a place of its own: a player in a must not answer for one in a/b.
    EXPECT_NE(InstanceKey("a"), key);
#ifdef _WIN32
    // Windows file names ignore case by default, so both spellings reach one folder and must share
    // a key.
    EXPECT_EQ(InstanceKey("A/B"), key);
#else
    // A link is followed to the folder it points to, so a start through the link finds the player
    // already there.
    std::filesystem::create_directory_symlink(dir.Path() / "a" / "b", "link");
    EXPECT_EQ(InstanceKey("link"), key);
#endif
}

}  // namespace
