// The start options and the day/night schedule through a real window on the
// manual clock: a template chosen by name, and the switches at night and in
// the morning, done as a person at the window would. Last, the schedule's
// decisions against a small fake of the window, where the order of its steps
// shows plainly.

#include "TemplateSchedule.h"
#include "WindowHarness.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

constexpr int64_t kMinute = 60 * 1000;
constexpr int64_t kHour = 60 * kMinute;
constexpr TimeOfDay kAwakeAt{7, 0};
constexpr TimeOfDay kAsleepAt{22, 30};
constexpr const char* kSwitchedAsleep = "Schedule switched to template: while asleep";
constexpr const char* kSwitchedAwake = "Schedule switched to template: while awake";

class TemplateScheduleTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const char* folder : {"while awake", "while asleep", "while asleep 2", "other"}) {
            ScratchDir::Folder(folder);
            for (int i = 0; i < 3; ++i)
                WindowHarness::VoiceWav(std::string(folder) + "/v" + std::to_string(i) + ".wav", i);
        }
    }

    // The window with a schedule whose wall clock starts at `wall`.
    qndTallomirAPort& Open(int64_t wall, qndTallomirAPort::StartScan scan = qndTallomirAPort::StartScan::WhileAwake)
    {
        wallStart = wall - h.time.Now();
        qndTallomirAPort& w = h.Open(scan);
        schedule = std::make_unique<TemplateSchedule>(w, kAwakeAt, kAsleepAt,
                                                      [this] { return wallStart + h.time.Now(); });
        return w;
    }
    void TearDown() override
    {
        schedule.reset();
        h.Close();
    }

    bool Running() { return h.W().run.GetLabel() == "stop"; }
    int Lines(const std::string& text)
    {
        const auto log = h.Log();
        return static_cast<int>(std::count(log.begin(), log.end(), text));
    }

    WindowHarness h;
    int64_t wallStart = 0;
    std::unique_ptr<TemplateSchedule> schedule;
};

TEST_F(TemplateScheduleTest, TemplateByNameIsChosenAsTheListWouldElseABoxNamesThem)
{
    qndTallomirAPort& w = h.Open();
    h.prompts.Clear();
    EXPECT_TRUE(ChooseTemplateByName(w, "while asleep 2"));
    EXPECT_EQ(w.curTemplate.GetData(), "while asleep 2");
    EXPECT_EQ(w.State().voiceDir, "while asleep 2/");
    EXPECT_EQ(w.State().awakeMode, 0);
    EXPECT_EQ(w.minRandSec.GetData().number, 3);
    EXPECT_EQ(w.maxRandSec.GetData().number, 12);
    EXPECT_EQ(w.State().voiceFiles.size(), 3u);

    EXPECT_FALSE(ChooseTemplateByName(w, "while dreaming"));
    EXPECT_EQ(w.curTemplate.GetData(), "while asleep 2") << "an unknown name changes nothing";
    ASSERT_EQ(h.prompts.Boxes().size(), 1u);
    const std::string& box = h.prompts.Boxes()[0].text;
    EXPECT_TRUE(box.starts_with("\1There is no template \"while dreaming\".\nThe templates are:\n")) << box;
    for (const char* name : {"\nwhile awake", "\nwhile asleep", "\nwhile asleep 2", "\nother"})
        EXPECT_NE(box.find(name), std::string::npos) << name;
}

// --template given or not, at a day or a night hour, with a schedule or
// without: the name given wins, else the hour's template, else "while awake".
TEST_F(TemplateScheduleTest, TheStartTemplateIsTheOneNamedElseTheHoursElseWhileAwake)
{
    struct Case {
        std::optional<std::string> named;
        bool scheduled;
        int64_t wall;
        const char* folder;
    };
    const Case cases[] = {
        {std::nullopt, true, 12 * kHour, "while awake"},
        {std::nullopt, true, 23 * kHour, "while asleep"},
        {std::nullopt, true, 3 * kHour, "while asleep"},
        {std::nullopt, false, 23 * kHour, "while awake"},
        {"other", true, 12 * kHour, "other"},
        {"other", true, 23 * kHour, "other"},
        {"while awake", true, 23 * kHour, "while awake"},
        {"while asleep 2", false, 12 * kHour, "while asleep 2"},
    };
    for (const Case& c : cases) {
        const std::string label = c.named.value_or("(none)") + (c.scheduled ? " scheduled at " : " at ") +
                                  std::to_string(c.wall / kHour) + " h";
        Open(c.wall);
        ChooseStartTemplate(h.W(), c.named, c.scheduled ? schedule.get() : nullptr);
        EXPECT_EQ(h.W().curTemplate.GetData(), c.folder) << label;
        EXPECT_EQ(h.W().State().voiceDir, std::string(c.folder) + "/") << label;
        EXPECT_EQ(h.W().State().awakeMode, std::string(c.folder).starts_with("while asleep") ? 0 : 1) << label;
        schedule.reset();
    }
}

// Bedtime: the voices that sound are heard to their end, then the window
// stops, takes the first asleep template and runs again.
TEST_F(TemplateScheduleTest, AtNightTheSoundingVoicesEndFirstThenTheAsleepRunBegins)
{
    qndTallomirAPort& w = Open(22 * kHour);
    w.RunClicked();
    h.time.Advance(25 * 1000);
    ASSERT_EQ(h.Playing().size(), 3u) << "three awake voices sound at the switch";
    h.time.Advance(30 * kMinute - 25 * 1000);
    h.time.Advance(5 * 1000);
    EXPECT_EQ(Lines(kSwitchedAsleep), 0) << "the switch waits for the voices";
    EXPECT_EQ(w.curTemplate.GetData(), "while awake");
    EXPECT_EQ(h.Playing().size(), 3u) << "no voice was cut";

    h.EndAll();
    h.time.Advance(TemplateSchedule::kQuietPollMs);
    EXPECT_EQ(Lines(kSwitchedAsleep), 1);
    EXPECT_EQ(w.curTemplate.GetData(), "while asleep");
    EXPECT_EQ(w.State().awakeMode, 0);
    EXPECT_TRUE(Running());
    EXPECT_EQ(h.Playing().size(), 1u);
    const auto log = h.Log();
    const auto line = std::find(log.begin(), log.end(), kSwitchedAsleep);
    ASSERT_NE(line + 1, log.end());
    EXPECT_TRUE(line[1].starts_with("Index found at fileind: ")) << "the run follows its line";
    EXPECT_TRUE(line[2].starts_with("Started voice 0 file: "));

    // An hour on, one voice at a time sounds.
    for (int i = 0; i < 100 && h.time.Now() < 2 * kHour; ++i) {
        ASSERT_LE(h.Playing().size(), 1u);
        if (!h.Playing().empty())
            h.End(h.Playing()[0]);
        h.time.Advance(12 * 1000);
    }
    EXPECT_TRUE(h.prompts.Boxes().empty());
}

TEST_F(TemplateScheduleTest, VoicesThatNeverFallQuietAreCutAfterTheLimit)
{
    qndTallomirAPort& w = Open(22 * kHour + 29 * kMinute);
    w.RunClicked();
    h.time.Advance(kMinute);
    ASSERT_FALSE(h.Playing().empty());
    h.time.Advance(TemplateSchedule::kQuietWaitLimitMs - TemplateSchedule::kQuietPollMs);
    EXPECT_EQ(Lines(kSwitchedAsleep), 0);
    h.time.Advance(2 * TemplateSchedule::kQuietPollMs);
    EXPECT_EQ(Lines(kSwitchedAsleep), 1);
    EXPECT_EQ(h.Playing().size(), 1u);
    EXPECT_EQ(w.State().awakeMode, 0);
}

// Morning: the asleep voice stops at once, as Stop does, and the awake run
// with its three chains begins.
TEST_F(TemplateScheduleTest, InTheMorningTheAwakeRunBeginsAtOnce)
{
    qndTallomirAPort& w = Open(6 * kHour + 59 * kMinute);
    ChooseStartTemplate(w, std::nullopt, schedule.get());
    w.RunClicked();
    ASSERT_EQ(h.Playing().size(), 1u);
    const int opened = h.Opened();
    h.time.Advance(kMinute);
    EXPECT_EQ(Lines(kSwitchedAwake), 1);
    EXPECT_EQ(w.curTemplate.GetData(), "while awake");
    EXPECT_EQ(w.State().awakeMode, 1);
    EXPECT_EQ(w.minRandSec.GetData().number, 6);
    EXPECT_TRUE(Running());
    EXPECT_EQ(h.Playing().size(), 1u);
    EXPECT_EQ(h.Opened(), opened + 1) << "the night's voice was cut and a new one began";
    EXPECT_EQ(h.PendingTimers(), 2) << "the awake run's delayed starts, and no wait for the voice cut";
}

// A switch that comes while the window is not running waits for the next
// Run (or Play) and is carried out before its first voice, unless a person
// chose a template after it.
TEST_F(TemplateScheduleTest, ASwitchWhileNotRunningIsCarriedOutAtTheNextRun)
{
    enum class Before { Stop, StopThenChooseOther, StopThenChooseAwake, NeverRun, StopAcrossTwoSwitches };
    struct Case {
        const char* name;
        Before before;
        int64_t runAfter;  // since 22:00
        const char* folder;
    };
    const Case cases[] = {
        {"stopped (or paused) across 22:30", Before::Stop, kHour, "while asleep"},
        {"stopped, then \"other\" chosen", Before::StopThenChooseOther, kHour, "other"},
        {"stopped, then \"while awake\" chosen again", Before::StopThenChooseAwake, kHour, "while awake"},
        {"never run before", Before::NeverRun, kHour, "while asleep"},
        {"stopped across 22:30 and 07:00", Before::StopAcrossTwoSwitches, 10 * kHour, "while awake"},
    };
    for (const Case& c : cases) {
        qndTallomirAPort& w = Open(22 * kHour);
        if (c.before != Before::NeverRun) {
            w.RunClicked();
            h.time.Advance(10 * kMinute);
            w.RunClicked();
        }
        h.EndAll();
        h.NewLog();
        h.time.Advance(40 * kMinute);
        EXPECT_THAT(h.NewLog(), ElementsAre("Schedule keeps template for the next run: while asleep"))
            << c.name << ": a stopped window is left alone";
        EXPECT_EQ(w.curTemplate.GetData(), "while awake") << c.name;
        if (c.before == Before::StopThenChooseOther)
            h.ChooseTemplate("other");
        if (c.before == Before::StopThenChooseAwake)
            h.ChooseTemplate("while awake");
        h.time.Advance(c.runAfter - 50 * kMinute);
        h.NewLog();
        w.RunClicked();
        EXPECT_TRUE(Running()) << c.name;
        EXPECT_EQ(w.curTemplate.GetData(), c.folder) << c.name;
        const auto log = h.NewLog();
        ASSERT_FALSE(log.empty()) << c.name;
        const bool switched = c.before == Before::Stop || c.before == Before::NeverRun;
        EXPECT_EQ(log[0] == kSwitchedAsleep, switched) << c.name << ": the switch's line comes before the first voice";
        EXPECT_EQ(h.Playing().size(), 1u) << c.name;
        h.EndAll();
        w.RunClicked();
        schedule.reset();
        h.Close();
    }
}

// Left to itself with an empty template of the hour: one line says so, and
// the next period's template still runs at its time.
TEST_F(TemplateScheduleTest, AnEmptyTemplateOfTheHourIsLoggedAndTheNextPeriodStillRuns)
{
    for (int i = 0; i < 3; ++i)
        std::filesystem::remove("while asleep/v" + std::to_string(i) + ".wav");
    qndTallomirAPort& w = Open(23 * kHour);
    w.LeaveToItself();
    ChooseStartTemplate(w, std::nullopt, schedule.get());
    h.NewLog();
    w.RunClicked();
    EXPECT_FALSE(Running());
    EXPECT_THAT(h.NewLog(), ElementsAre("No voice in template: while asleep"));
    h.time.Advance(8 * kHour);
    EXPECT_TRUE(Running()) << "07:00 ran the awake template";
    EXPECT_EQ(w.curTemplate.GetData(), "while awake");
    EXPECT_EQ(Lines(kSwitchedAwake), 1);
    EXPECT_FALSE(h.Playing().empty());
    EXPECT_THAT(h.prompts.Boxes(), IsEmpty());
}

TEST_F(TemplateScheduleTest, WithoutAnAsleepTemplateTheNightIsLoggedAndTheRunGoesOn)
{
    std::filesystem::remove_all("while asleep");
    std::filesystem::remove_all("while asleep 2");
    qndTallomirAPort& w = Open(22 * kHour + 29 * kMinute);
    w.RunClicked();
    h.time.Advance(kMinute);
    EXPECT_EQ(Lines("Schedule: no template begins with \"while asleep\""), 1);
    EXPECT_TRUE(Running());
    EXPECT_EQ(w.curTemplate.GetData(), "while awake");
}

// Started with --template, the start reads the folder named and no other:
// no word about "while awake" where there is none. Left to itself, a name
// that is not there is a log line, not a box, and the start goes on.
TEST_F(TemplateScheduleTest, TheStartReadsOnlyTheTemplateItEndsUpWith)
{
    struct Case {
        const char* name;
        bool leftAlone;
        const char* named;
        const char* folder;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"--template other", false, "other", "other", {}},
        {"--run --template other", true, "other", "other", {}},
        {"--run --template missing", true, "missing", "while awake",
         {"There is no template \"missing\". The templates are: ", "Can't get dir contents: while awake/"}},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all("while awake");
        qndTallomirAPort& w = h.Open(qndTallomirAPort::StartScan::Later);
        if (c.leftAlone)
            w.LeaveToItself();
        ChooseStartTemplate(w, std::string(c.named), nullptr);
        EXPECT_THAT(h.prompts.Boxes(), IsEmpty()) << c.name;
        EXPECT_EQ(w.State().voiceDir, std::string(c.folder) + "/") << c.name;
        const std::vector<std::string> log = h.Log();
        ASSERT_EQ(log.size(), c.log.size()) << c.name;
        for (size_t i = 0; i < log.size(); ++i)
            EXPECT_TRUE(log[i].starts_with(c.log[i])) << c.name << ": " << log[i];
        h.Close();
    }
}

// Left to itself, a template folder that is away (an unplugged drive, a sync
// tool at work) is one log line; the run waits, looks again after each wait
// and plays as soon as the folder is back.
TEST_F(TemplateScheduleTest, LeftToItselfAFolderAwayIsWaitedForAndPlayedWhenBack)
{
    enum class Away { AtStart, AtRun, AtTheNightsSwitch };
    struct Case { const char* name; Away away; const char* folder; int chains; };
    const Case cases[] = {
        {"away at start", Away::AtStart, "while awake", 3},
        {"away at Run", Away::AtRun, "while awake", 3},
        {"away at the night's switch", Away::AtTheNightsSwitch, "while asleep", 1},
    };
    const auto remove = [](const char* folder) { std::filesystem::remove_all(folder); };
    const auto restore = [](const char* folder) {
        ScratchDir::Folder(folder);
        for (int i = 0; i < 3; ++i)
            WindowHarness::VoiceWav(std::string(folder) + "/v" + std::to_string(i) + ".wav", i);
    };
    for (const Case& c : cases) {
        SetUp();
        if (c.away == Away::AtStart)
            remove("while awake");
        std::filesystem::remove_all("while asleep 2");
        const bool night = c.away == Away::AtTheNightsSwitch;
        qndTallomirAPort& w = Open(night ? 22 * kHour + 29 * kMinute : 12 * kHour, qndTallomirAPort::StartScan::Later);
        w.LeaveToItself();
        ChooseStartTemplate(w, std::nullopt, schedule.get());
        if (c.away == Away::AtRun)
            remove("while awake");
        if (c.away == Away::AtTheNightsSwitch) {
            w.RunClicked();
            remove("while asleep");
            // The day's voices never fall quiet here: the switch cuts them after its limit.
            h.time.Advance(3 * kMinute);
        } else {
            w.RunClicked();
        }
        EXPECT_TRUE(Running()) << c.name;
        EXPECT_EQ(w.State().voiceDir, std::string(c.folder) + "/") << c.name;
        EXPECT_EQ(Lines("Can't get dir contents: " + std::string(c.folder) + "/"), 1) << c.name;
        h.EndAll();
        const int opened = h.Opened();
        h.time.Advance(10 * kMinute);
        EXPECT_EQ(h.Opened(), opened) << c.name;
        EXPECT_EQ(Lines("Can't get dir contents: " + std::string(c.folder) + "/"), 1) << c.name << ": said once";

        restore(c.folder);
        int waited = 0;
        for (; waited < 16 && h.Playing().empty(); ++waited)
            h.time.Advance(1000);
        EXPECT_EQ(h.Playing().size(), 1u) << c.name << ": plays within a wait of the folder's return";
        h.time.Advance(24 * 1000);
        EXPECT_EQ(h.Playing().size(), static_cast<size_t>(c.chains)) << c.name;
        EXPECT_THAT(h.prompts.Boxes(), IsEmpty()) << c.name;
        schedule.reset();
        h.Close();
    }
}

// The window as the schedule sees it: a list of templates, Run/Stop and the
// log, each step it is asked for written down in order.
class FakeWindow final : public TemplateView {
public:
    explicit FakeWindow(std::vector<std::string> folders)
    {
        for (std::string& folder : folders)
            list.entries.push_back({folder, folder});
        list.chosen = "while awake";
    }

    TemplateList Templates() const override { return list; }
    bool ChooseTemplate(const std::string& folder, Chooser by) override
    {
        if (std::none_of(list.entries.begin(), list.entries.end(),
                         [&](const TemplateList::Entry& entry) { return entry.folder == folder; }))
            return false;
        personChoices += by == Chooser::Person;
        list.chosen = folder;
        steps.push_back("choose " + folder);
        return true;
    }
    bool SwitchTemplate(const std::string& folder, Chooser by) override
    {
        if (!running)
            return ChooseTemplate(folder, by);
        RunClicked();
        const bool chosen = ChooseTemplate(folder, by);
        RunClicked();
        return chosen;
    }
    bool StartScanPending() const override { return false; }
    int PersonChoices() const override { return personChoices; }
    bool IsRunning() const override { return running; }
    void RunClicked() override
    {
        if (!running)
            WhenRunStarts();
        running = !running;
        steps.push_back(running ? "run" : "stop");
    }
    bool FoundNothingToPlay() const override { return foundNothing; }
    bool AnySlotPlaying() const override { return sounding; }
    bool LeftAlone() const override { return leftAlone; }
    void AppendLog(const std::string& message) override { steps.push_back("log " + message); }

    TemplateList list;
    std::vector<std::string> steps;
    bool running = false;
    bool foundNothing = false;
    bool sounding = false;
    bool leftAlone = false;
    int personChoices = 0;
};

// What the window is doing when the period changes decides what the schedule
// does: a running window stops before the choice, so the old template's
// chains end, and runs after it; the night waits for a sounding voice, the
// morning does not; a stopped window keeps the switch for its next Run.
TEST(TemplateScheduleSteps, TheSwitchFollowsWhatTheWindowIsDoing)
{
    enum class Doing { Stopped, FoundNothing, RunningQuiet, RunningSounding };
    struct Case {
        const char* name;
        Doing doing;
        int64_t wall;
        std::vector<std::string> folders;
        std::vector<std::string> steps;
    };
    const std::vector<std::string> both = {"other", "while asleep", "while awake"};
    const Case cases[] = {
        {"running, quiet, at night", Doing::RunningQuiet, 22 * kHour + 30 * kMinute, both,
         {"stop", "choose while asleep", "log Schedule switched to template: while asleep\n", "run"}},
        {"running, a voice sounding, at night", Doing::RunningSounding, 22 * kHour + 30 * kMinute, both, {}},
        {"running, a voice sounding, in the morning", Doing::RunningSounding, 7 * kHour, both,
         {"stop", "choose while awake", "log Schedule switched to template: while awake\n", "run"}},
        {"stopped", Doing::Stopped, 22 * kHour + 30 * kMinute, both,
         {"log Schedule keeps template for the next run: while asleep\n"}},
        {"the last Run found nothing", Doing::FoundNothing, 22 * kHour + 30 * kMinute, both,
         {"choose while asleep", "log Schedule switched to template: while asleep\n", "run"}},
        {"no asleep template", Doing::RunningQuiet, 22 * kHour + 30 * kMinute, {"other", "while awake"},
         {"log Schedule: no template begins with \"while asleep\"\n"}},
    };
    for (const Case& c : cases) {
        ManualTime time;
        FakeWindow window(c.folders);
        window.running = c.doing == Doing::RunningQuiet || c.doing == Doing::RunningSounding;
        window.sounding = c.doing == Doing::RunningSounding;
        window.foundNothing = c.doing == Doing::FoundNothing;
        const int64_t wallStart = c.wall - 1000 - time.Now();
        TemplateSchedule schedule(window, kAwakeAt, kAsleepAt, [&] { return wallStart + time.Now(); });
        time.Advance(2000);
        EXPECT_EQ(window.steps, c.steps) << c.name;
    }
}

// The template of the night is the first in the list's order whose name
// begins with "while asleep"; the day's is "while awake", listed or not.
// Each step of a switch, the night's waits for quiet among them, reaches the
// window only through the door it is given (the player's, which holds it
// while a box stands): nothing is done until the door lets it in.
TEST(TemplateScheduleSteps, EveryStepOfASwitchEntersThroughTheDoor)
{
    ManualTime time;
    FakeWindow window({"while asleep", "while awake"});
    window.running = true;
    window.sounding = true;
    const int64_t wallStart = 22 * kHour + 30 * kMinute - 1000 - time.Now();
    TemplateSchedule schedule(window, kAwakeAt, kAsleepAt, [&] { return wallStart + time.Now(); });
    std::vector<std::function<void()>> entered;
    schedule.EnterThrough([&](std::function<void()> step) { entered.push_back(std::move(step)); });
    time.Advance(2000);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_THAT(window.steps, IsEmpty()) << "the switch went around the door";
    entered[0]();
    time.Advance(TemplateSchedule::kQuietPollMs);
    ASSERT_EQ(entered.size(), 2u) << "the wait for quiet went around the door";
    EXPECT_THAT(window.steps, IsEmpty());
    window.sounding = false;
    entered[1]();
    EXPECT_EQ(window.steps, (std::vector<std::string>{"stop", "choose while asleep",
                                                      "log Schedule switched to template: while asleep\n", "run"}));
}

TEST(TemplateScheduleSteps, TheTemplateOfEachPeriod)
{
    struct Case {
        std::vector<std::string> folders;
        DaySchedule::Period period;
        const char* folder;
    };
    const Case cases[] = {
        {{"while asleep 2", "while asleep", "while awake"}, DaySchedule::Period::Asleep, "while asleep 2"},
        {{"other", "while asleepy", "while asleep"}, DaySchedule::Period::Asleep, "while asleepy"},
        {{"While asleep", "asleep", "while awake"}, DaySchedule::Period::Asleep, ""},
        {{}, DaySchedule::Period::Asleep, ""},
        {{"other"}, DaySchedule::Period::Awake, "while awake"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TemplateForPeriod(FakeWindow(c.folders).list, c.period), c.folder)
            << testing::PrintToString(c.folders);
}

// A name the list does not hold: a box names the templates there are, or
// says there are none; left to itself, the same words on one log line.
TEST(TemplateScheduleSteps, AnUnknownNameIsABoxOrOneLogLine)
{
    struct Case {
        std::vector<std::string> folders;
        bool leftAlone;
        std::string box;
        std::vector<std::string> steps;
    };
    const Case cases[] = {
        {{"other", "while awake"}, false, "\1There is no template \"x\".\nThe templates are:\nother\nwhile awake", {}},
        {{}, false, "\1There is no template \"x\".\nThere are no templates here.", {}},
        {{"other", "while awake"}, true, "", {"log There is no template \"x\". The templates are: other while awake\n"}},
        {{}, true, "", {"log There is no template \"x\". There are no templates here.\n"}},
    };
    for (const Case& c : cases) {
        RecordingPrompts prompts;
        FakeWindow window(c.folders);
        window.leftAlone = c.leftAlone;
        const std::string label = testing::PrintToString(c.folders) + (c.leftAlone ? " left alone" : "");
        EXPECT_FALSE(ChooseTemplateByName(window, "x")) << label;
        EXPECT_EQ(window.list.chosen, "while awake") << label;
        EXPECT_EQ(window.steps, c.steps) << label;
        ASSERT_EQ(prompts.Boxes().size(), c.box.empty() ? 0u : 1u) << label;
        if (!c.box.empty()) {
            EXPECT_EQ(prompts.Boxes()[0].text, c.box) << label;
        }
    }
}

}  // namespace
