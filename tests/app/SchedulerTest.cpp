// The scheduler through a real window: templates, runs, draws, waits, chains
// and their ends, on the manual clock and the fake PortAudio.

#include "WindowHarness.h"

#include "PlayerView.h"
#include "ScriptedRandom.h"
#include "Utf8Path.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using testing::ElementsAre;
using testing::IsEmpty;

namespace {

// These tests press Run and Stop and choose templates in a real window, then check which voices
// sound, what is logged and which timers stay armed. A test lays out its voice folders before it
// opens the window, because opening scans them. Time moves when the test advances the manual
// clock, and an advance of 0 runs steps already posted, such as the end of an aborted voice. A
// chain is followed by hand: end a sounding voice, read the wait that this armed, advance by that
// wait, and the next draw takes place. NewLog hands out the lines added since its last call, so an
// extra or missing call changes what later checks see.
constexpr int kSecond = 1000;

// Names that look like markup, which a box must show as they are. Windows
// holds no < > " in a name: there the entities, brackets and quotes it can hold.
#ifdef _WIN32
constexpr const char* kMarkupTemplate = "while asleep [old] &lt;i&gt; 'x' &amp;";
constexpr const char* kMarkupFile = "bad [1] &lt;b&gt; & 'x'.wav";
#else
// The name starts with "while asleep" on purpose, so the folder still gets asleep mode and its
// bounds of 3 and 12 s although the rest of it is markup.
constexpr const char* kMarkupTemplate = "while asleep [old] <i>\"x\"";
// Used for a file that cannot be played, so that the same name has to come out unchanged in both
// the log line and the error box.
constexpr const char* kMarkupFile = "bad [1] <b>.wav";
#endif

// Each test gets its own harness from this fixture. Tests that go through several cases either
// open the window again on that harness or build a separate harness for each case.
class Scheduler : public testing::Test {
protected:
    // A template folder with the given playable voice files.
    static void Template(const std::string& folder, std::initializer_list<const char*> files)
    {
        ScratchDir::Folder(folder);
        // The tag ends up in the sample rate of the file: a later test writes a file with tag 7
        // and sees its voice opened at 8007. Files made here therefore differ in rate, 8000 for
        // the first, 8001 for the second.
        int tag = 0;
        for (const char* name : files)
            WindowHarness::VoiceWav(folder + "/" + name, tag++);
    }

    // Judges by the label the user sees on the button, which reads "stop" for as long as a run is
    // on, even when no voice sounds or waits.
    bool Running() { return h.W().run.GetLabel() == "stop"; }

    WindowHarness h;
};

TEST_F(Scheduler, StartUpListsEveryFolderAndScansWhileAwake)
{
    Template("while awake", {"a.wav", "once-b.wav"});
    ScratchDir::Folder(".hidden");
    ScratchDir::Folder("while asleep");
    ScratchDir::File("loose.wav");
    qndTallomirAPort& w = h.Open();

    std::vector<std::string> keys;
    for (int i = 0; i < w.curTemplate.GetCount(); ++i)
        keys.push_back(w.curTemplate.GetKey(i));
    // Sorting makes the check independent of the order in which the folders are listed. The loose
    // file must not appear, while the hidden folder must.
    std::sort(keys.begin(), keys.end());
    EXPECT_THAT(keys, ElementsAre(".hidden", "while asleep", "while awake"));
    // No template was chosen by the test: opening the window picks "while awake" by itself when
    // that folder exists.
    EXPECT_EQ(w.curTemplate.GetData(), "while awake");
    EXPECT_EQ(w.State().voiceDir, "while awake/");
    EXPECT_EQ(w.State().voiceFiles.size(), 2u);
    EXPECT_EQ(w.State().awakeMode, 1);
    EXPECT_THAT(h.prompts.Boxes(), IsEmpty());
}

TEST_F(Scheduler, WithoutWhileAwakeStartUpWarnsOnceAndRunStaysStopped)
{
    Template("other", {"a.wav"});
    qndTallomirAPort& w = h.Open();
    ASSERT_EQ(h.prompts.Boxes().size(), 1u) << "the list's value is set without raising its action";
    // The leading \1 marks the rest of the text as plain, so that a path in it is not read as
    // markup. Other box texts in these tests carry it too.
    EXPECT_EQ(h.prompts.Boxes()[0].text, "\1Can't get dir contents: while awake/");
    EXPECT_TRUE(w.State().voiceFiles.empty());

    // With an empty catalogue Run gives up before it logs, locks the fields or arms the delayed
    // starts. A catalogue whose single once file is used up also stays stopped, but logs a line.
    w.RunClicked();
    EXPECT_FALSE(Running());
    EXPECT_TRUE(w.curTemplate.IsEditable());
    EXPECT_TRUE(w.playon.IsEditable());
    EXPECT_EQ(h.PendingTimers(), 0);
    EXPECT_THAT(h.Log(), IsEmpty());
}

TEST_F(Scheduler, ChoosingATemplateSetsItsModeAndBoundsOverWhatWasTyped)
{
    struct Case { const char* folder; int32_t awakeMode; int minSec; int maxSec; };
    // Asleep mode depends on how the name begins, and case counts: "while asleep 2" is asleep, but
    // "While asleep" and plain "asleep" are awake. Asleep folders get bounds of 3 and 12 s, the
    // others 6 and 16 s.
    const Case cases[] = {
        {"while asleep", 0, 3, 12}, {"while asleep 2", 0, 3, 12}, {"While asleep", 1, 6, 16},
        {"While Asleep 2", 1, 6, 16}, {"asleep", 1, 6, 16},       {"while awake", 1, 6, 16},
    };
    for (const Case& c : cases)
        Template(c.folder, {"a.wav"});
    qndTallomirAPort& w = h.Open();
    for (const Case& c : cases) {
        // 25 and 29 are the defaults of neither mode, so the checks below can pass only if
        // choosing a template overwrites both fields.
        w.minRandSec.SetText("25");
        w.maxRandSec.SetText("29");
        h.ChooseTemplate(c.folder);
        EXPECT_EQ(w.State().voiceDir, std::string(c.folder) + "/");
        EXPECT_EQ(w.State().awakeMode, c.awakeMode) << c.folder;
        EXPECT_EQ(w.minRandSec.GetData().number, c.minSec) << c.folder;
        EXPECT_EQ(w.maxRandSec.GetData().number, c.maxSec) << c.folder;
        EXPECT_EQ(w.State().voiceFiles.size(), 1u) << c.folder;
    }
    EXPECT_THAT(h.prompts.Boxes(), IsEmpty());
}

TEST_F(Scheduler, ADeletedTemplateWarnsWithItsPathAndEmptiesTheCatalogue)
{
    Template("while awake", {"a.wav"});
    Template(kMarkupTemplate, {"b.wav"});
    qndTallomirAPort& w = h.Open();
    // The folder goes after the window has listed it, so the list still offers it. The count of 2
    // is the folder plus its one file, which proves that both were there and are gone.
    ASSERT_EQ(std::filesystem::remove_all(Utf8Path(kMarkupTemplate)), 2u);

    h.ChooseTemplate(kMarkupTemplate);
    ASSERT_EQ(h.prompts.Boxes().size(), 1u);
    EXPECT_EQ(h.prompts.Boxes()[0].kind, PromptKind::Exclamation);
    EXPECT_EQ(h.prompts.Boxes()[0].text, "\1Can't get dir contents: " + std::string(kMarkupTemplate) + "/");
    EXPECT_TRUE(w.State().voiceFiles.empty());
    // The mode and the bounds come from the name alone, so they are set even though the folder can
    // no longer be read.
    EXPECT_EQ(w.State().awakeMode, 0);
    EXPECT_EQ(w.minRandSec.GetData().number, 3);
    EXPECT_THAT(h.Log(), IsEmpty());
}

TEST_F(Scheduler, AwakeRunArmsTheTwoDelayedStartsAt12And24Seconds)
{
    Template("while awake", {"a.wav", "b.wav", "c.wav"});
    qndTallomirAPort& w = h.Open();
    w.RunClicked();
    ASSERT_TRUE(Running());
    EXPECT_FALSE(w.curTemplate.IsEditable());
    EXPECT_FALSE(w.playon.IsEditable());
    // These are the delayed starts of the second and third voice. The first voice starts at once
    // and needs no timer.
    EXPECT_EQ(h.PendingTimers(), 2);
    const std::vector<std::string> start = h.NewLog();
    ASSERT_EQ(start.size(), 2u);
    EXPECT_TRUE(start[0].starts_with("Index found at fileind: "));
    EXPECT_TRUE(start[1].starts_with("Started voice 0 file: "));
    EXPECT_EQ(h.Playing().size(), 1u);

    // Stopping 1 ms short and then stepping 1 ms pins the start to exactly 12000 ms. The same pair
    // of steps below pins the third start to 24000 ms.
    h.time.Advance(12000 - 1);
    EXPECT_THAT(h.NewLog(), IsEmpty());
    h.time.Advance(1);
    const std::vector<std::string> second = h.NewLog();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_TRUE(second[1].starts_with("Started voice 1 file: "));
    h.time.Advance(12000 - 1);
    EXPECT_THAT(h.NewLog(), IsEmpty());
    h.time.Advance(1);
    const std::vector<std::string> third = h.NewLog();
    ASSERT_EQ(third.size(), 2u);
    EXPECT_TRUE(third[1].starts_with("Started voice 2 file: "));
    EXPECT_EQ(h.Playing().size(), 3u);
    EXPECT_EQ(h.PendingTimers(), 0) << "nothing is armed while every chain sounds";
}

TEST_F(Scheduler, StopAfterFiveSecondsStartsNoVoiceAt12Or24Seconds)
{
    Template("while awake", {"a.wav", "b.wav"});
    qndTallomirAPort& w = h.Open();
    w.RunClicked();
    h.time.Advance(5000);
    w.RunClicked();
    EXPECT_FALSE(Running());
    EXPECT_TRUE(w.curTemplate.IsEditable());
    EXPECT_TRUE(w.playon.IsEditable());
    h.time.Advance(0);  // the aborted voice's end notification
    EXPECT_THAT(h.Playing(), IsEmpty()) << "Stop silences the voice";
    // Counted after Stop, so that any later increase can come only from a start that the stopped
    // run left behind.
    const int opened = h.Opened();

    // 60 s goes well past the 12 s and 24 s marks, of which 7 s and 19 s were left when Stop was
    // pressed.
    h.time.Advance(60000);
    EXPECT_EQ(h.Opened(), opened);
    // The two lines are the draw and the start of the run's first voice.
    EXPECT_EQ(h.Log().size(), 2u) << "no wait, no draw after Stop";
    EXPECT_EQ(h.PendingTimers(), 0);
}

TEST_F(Scheduler, StopWithThreeVoicesSoundingSilencesEverySlot)
{
    Template("while awake", {"a.wav", "b.wav", "c.wav"});
    qndTallomirAPort& w = h.Open();
    w.RunClicked();
    h.time.Advance(24 * kSecond);
    // The streams must be noted before Stop, because the harness lists only voices that still
    // sound and would have nothing to give afterwards.
    std::vector<PaStream*> streams;
    for (const auto& voice : h.Playing())
        streams.push_back(voice.stream);
    ASSERT_EQ(streams.size(), 3u);

    w.RunClicked();
    for (PaStream* stream : streams) {
        int aborts = 0;
        // The comparison adds 1 for each abort of this very stream, so a stream aborted twice
        // fails just as one never aborted does.
        for (const fakepa::Call& call : fakepa::Calls())
            aborts += call.name == "Pa_AbortStream" && call.stream == stream;
        EXPECT_EQ(aborts, 1) << "every sounding stream is aborted once";
    }
    // The slots have to be free as soon as Stop returns, before the posted end notifications are
    // run further down.
    for (const SoundSlot& slot : w.State().slots)
        EXPECT_FALSE(slot.IsPlaying());
    // An open stream that plays nothing still costs CPU on some hosts.
    EXPECT_EQ(fakepa::OpenStreams(), 0) << "Stop closes every stream";
    h.NewLog();
    h.time.Advance(0);  // the three end notifications
    EXPECT_THAT(h.Playing(), IsEmpty());
    EXPECT_THAT(h.NewLog(), IsEmpty()) << "ends after Stop arm nothing";
    EXPECT_EQ(h.PendingTimers(), 0);
}

// While running, an ended voice's stream waits open for the slot's next voice
// where the host affords it; a stopped player holds no stream on the sound
// server, which a desktop's mixer would list as a player still there.
TEST_F(Scheduler, StopClosesTheStreamsKeptForTheNextVoice)
{
    Template("while awake", {"a.wav", "b.wav", "c.wav"});
    // Must be set before Run, while no stream is open yet. With the fake's usual host type an
    // ended voice's stream is closed, as the asleep test checks; ALSA is a type for which the
    // window keeps it.
    fakepa::SetHostApiType(paALSA);  // until the harness next looks at the voices
    qndTallomirAPort& w = h.Open();
    w.RunClicked();
    h.time.Advance(24 * kSecond);
    ASSERT_EQ(h.Playing().size(), 3u);
    // One of three voices ends: two still sound but three streams are open, so Stop has both
    // sounding streams and an idle one to close.
    h.End(h.Playing()[0]);
    ASSERT_EQ(h.Playing().size(), 2u);
    ASSERT_EQ(fakepa::OpenStreams(), 3) << "the ended voice's stream is kept for the slot's next voice";

    w.RunClicked();
    EXPECT_EQ(fakepa::OpenStreams(), 0) << "Stop closes every stream";
    h.time.Advance(0);
    EXPECT_THAT(h.Playing(), IsEmpty());
    EXPECT_EQ(h.PendingTimers(), 0);
}

// Voices end on PortAudio's thread: the window must do nothing there but post,
// and log and arm only when the interface thread runs the posted step.
TEST_F(Scheduler, AnEndOnTheAudioThreadIsHandledOnTheInterfaceThread)
{
    Template("while asleep", {"a.wav", "b.wav"});
    qndTallomirAPort& w = h.Open();
    h.ChooseTemplate("while asleep");
    for (int run = 0; run < 3; ++run) {
        h.NewLog();
        // Taken before Run so that the check below counts only what this run adds, whatever timers
        // the earlier rounds have left.
        const int pending = h.PendingTimers();
        fakepa::SetThreaded(true);
        w.RunClicked();
        fakepa::Join(fakepa::LastOpened());  // the voice has played out on its own thread
        EXPECT_EQ(h.NewLog().size(), 2u) << "only the start's lines";
        EXPECT_EQ(h.PendingTimers(), pending + 1) << "only the posted end, no wait yet";
        // Runs the posted end without moving the clock. Only now may the wait be logged, which
        // shows that the audio thread did not do it.
        h.time.Advance(0);
        const std::vector<std::string> ended = h.NewLog();
        ASSERT_EQ(ended.size(), 1u);
        EXPECT_TRUE(ended[0].starts_with("RandomNewVoiceWait="));
        w.RunClicked();
        h.Playing();
    }
}

TEST_F(Scheduler, AsleepRunPlaysOneVoiceAtATimeWithOneWaitPerEnd)
{
    Template("while asleep", {"a.wav", "b.wav", "c.wav"});
    qndTallomirAPort& w = h.Open();
    h.ChooseTemplate("while asleep");
    // The second round shows that Stop leaves nothing behind that would add a second chain to the
    // next run.
    for (int run = 0; run < 2; ++run) {
        w.RunClicked();
        ASSERT_TRUE(Running());
        EXPECT_EQ(h.PendingTimers(), 0) << "asleep mode has no delayed starts";
        h.NewLog();
        for (int voice = 0; voice < 5; ++voice) {
            ASSERT_EQ(h.Playing().size(), 1u);
            h.End(h.Playing()[0]);
            const std::vector<std::string> ended = h.NewLog();
            ASSERT_EQ(ended.size(), 1u) << "run " << run << " voice " << voice;
            EXPECT_TRUE(ended[0].starts_with("RandomNewVoiceWait="));
            EXPECT_EQ(h.PendingTimers(), 1);
            EXPECT_EQ(fakepa::OpenStreams(), 0) << "the ended voice's stream is closed while the chain waits";
            // The wait is random, so the test advances by exactly the length that was armed. The
            // timer fires at the end of this step and the next voice starts in it.
            h.time.Advance(h.LastWait());
            const std::vector<std::string> next = h.NewLog();
            // A start after a wait logs three lines and says "Started playing file", whereas the
            // starts of a run and its delayed starts log two and say "Started voice" with a
            // number.
            ASSERT_EQ(next.size(), 3u);
            EXPECT_EQ(next[0], "Trying next voice..");
            EXPECT_TRUE(next[1].starts_with("Index found at fileind: "));
            EXPECT_TRUE(next[2].starts_with("Started playing file: "));
        }
        // The inner loop leaves a voice sounding, so this Stop aborts one, and the advance of 0
        // delivers its end to a stopped window.
        w.RunClicked();
        h.time.Advance(0);
        EXPECT_THAT(h.NewLog(), IsEmpty()) << "an aborted voice arms nothing once stopped";
    }
    // The lower bound is included and the upper one is not: with 3 and 12 s a wait may be 3000 to
    // 11999 ms.
    for (int wait : h.Numbers("RandomNewVoiceWait=")) {
        EXPECT_GE(wait, 3000);
        EXPECT_LT(wait, 12000);
    }
}

TEST_F(Scheduler, AsleepWaitThatEndsWhileAVoiceSoundsDoesNothing)
{
    // A wait left from a stopped run ends while the new run's first voice
    // sounds: asleep mode starts nothing beside it and logs nothing; that
    // voice's own end arms the next wait.
    Template("while asleep", {"a.wav", "b.wav", "c.wav"});
    qndTallomirAPort& w = h.Open();
    h.ChooseTemplate("while asleep");
    w.RunClicked();
    h.End(h.Playing().at(0));
    const int leftOver = h.LastWait();
    // Stop and Run happen at the same clock time, so the wait of the stopped run would still have
    // its full length to go when the new first voice starts.
    w.RunClicked();
    w.RunClicked();
    h.NewLog();
    h.time.Advance(leftOver);
    EXPECT_EQ(h.Playing().size(), 1u);
    EXPECT_THAT(h.NewLog(), IsEmpty());
    EXPECT_EQ(h.PendingTimers(), 0);

    h.End(h.Playing().at(0));
    const std::vector<std::string> last = h.NewLog();
    ASSERT_EQ(last.size(), 1u);
    EXPECT_TRUE(last[0].starts_with("RandomNewVoiceWait="));
}

TEST_F(Scheduler, DelayedStartsOfAnAwakeRunNeverSoundInAnAsleepOne)
{
    Template("while awake", {"a.wav", "b.wav", "c.wav"});
    Template("while asleep", {"x.wav", "y.wav", "z.wav"});
    qndTallomirAPort& w = h.Open();
    w.RunClicked();
    // At 5 s the awake run's delayed starts are 7 s and 19 s away, so the 30 s advance below
    // covers both.
    h.time.Advance(5 * kSecond);
    w.RunClicked();
    h.time.Advance(0);
    h.ChooseTemplate("while asleep");
    w.RunClicked();
    ASSERT_EQ(h.Playing().size(), 1u);
    h.NewLog();

    h.time.Advance(30 * kSecond);  // past both delayed starts of the awake run
    EXPECT_EQ(h.Playing().size(), 1u) << "asleep mode sounds one voice at a time";
    EXPECT_THAT(h.NewLog(), IsEmpty());
    // The asleep chain must have survived the time of the old delayed starts: its voice ends, one
    // wait passes and again exactly one voice sounds.
    h.End(h.Playing().at(0));
    h.time.Advance(h.LastWait());
    EXPECT_EQ(h.Playing().size(), 1u);
}

TEST_F(Scheduler, AQuickStopAndRunNeverCutsASoundingVoice)
{
    // The stopped run's delayed starts (12 and 24 s) take slots 1 and 2; the
    // new run's own (18 and 30 s) then find them sounding and leave them be.
    Template("while awake", {"a.wav", "b.wav", "c.wav", "d.wav"});
    qndTallomirAPort& w = h.Open();
    w.RunClicked();
    h.time.Advance(5 * kSecond);
    w.RunClicked();
    h.time.Advance(1 * kSecond);
    w.RunClicked();
    ASSERT_EQ(h.Playing().size(), 1u);
    // Taken after the second Run, whose first voice is already open, which is why the sum in the
    // loop starts from 1.
    const int openedAtRun = h.Opened();

    // The second Run is at 6 s, so its delayed starts fall at 18 and 30 s. Forty steps of one
    // second reach 46 s and see both.
    for (int s = 0; s < 40; ++s) {
        h.time.Advance(kSecond);
        // No voice is ended here, so every stream opened since Run must still sound. If a start
        // replaced a sounding voice, the opened count would rise by one and the playing count
        // would not.
        EXPECT_EQ(h.Playing().size(), static_cast<size_t>(1 + h.Opened() - openedAtRun))
            << "a voice was cut off at " << 6 + s + 1 << " s";
    }
    EXPECT_EQ(h.Playing().size(), 3u);
    EXPECT_TRUE(Running());
}

TEST_F(Scheduler, EveryAwakeWaitIsWithinTheDefaultBounds)
{
    Template("while awake", {"a.wav", "b.wav", "c.wav"});
    qndTallomirAPort& w = h.Open();
    w.RunClicked();
    for (int i = 0; i < 60; ++i) {
        // One voice is ended per round and its wait runs out before the next is ended, so one
        // chain at a time is waiting and LastWait belongs to the voice just ended. Delayed starts
        // may join in the first rounds without adding a wait.
        h.End(h.Playing().at(0));
        h.time.Advance(h.LastWait());
    }
    const std::vector<int> waits = h.Numbers("RandomNewVoiceWait=");
    ASSERT_EQ(waits.size(), 60u) << "one wait per ended voice";
    for (int wait : waits) {
        EXPECT_GE(wait, 6000);
        EXPECT_LT(wait, 16000);
    }
}

TEST_F(Scheduler, AChangeOfTheWaitFieldsAppliesFromTheNextWait)
{
    Template("while asleep", {"a.wav", "b.wav"});
    qndTallomirAPort& w = h.Open();
    h.ChooseTemplate("while asleep");
    w.RunClicked();
    h.End(h.Playing().at(0));
    const int armed = h.LastWait();
    // The fields are changed while a wait is already armed. New bounds are read when the next wait
    // is drawn, which with 20 and 21 must give 20000 to 20999 ms.
    w.minRandSec <<= 20;
    w.maxRandSec <<= 21;
    h.NewLog();
    h.time.Advance(armed - 1);
    EXPECT_THAT(h.NewLog(), IsEmpty()) << "the armed wait keeps its length";
    h.time.Advance(1);
    EXPECT_EQ(h.NewLog().at(0), "Trying next voice..");
    h.End(h.Playing().at(0));
    EXPECT_GE(h.LastWait(), 20000);
    EXPECT_LT(h.LastWait(), 21000);
}

TEST_F(Scheduler, WaitFieldsThatHoldNoUsableNumber)
{
    Template("while asleep", {"a.wav", "b.wav"});
    qndTallomirAPort& w = h.Open();
    h.ChooseTemplate("while asleep");
    // There is no "while awake" folder here, so opening the window has already shown its warning.
    // It is cleared so that the last check sees only boxes caused by the wait fields.
    h.prompts.Clear();
    struct Case { const char* min; const char* max; int low; int high; };
    // The last column is exclusive, so a fixed wait of 9000 has 9001 there. In the out-of-range
    // row a minimum of 0 counts as 1 and a maximum of 500 as 30, giving 1000 to 29999 ms.
    const Case cases[] = {
        {"9", "9", 9000, 9001},        // maximum equal to the minimum: exactly the minimum
        {"30", "10", 30000, 30001},    // maximum below the minimum: exactly the minimum
        {"", "", 3000, 12000},         // empty: the template's defaults
        {"abc", "7", 3000, 7000},      // not a number: the default
        {"0", "500", 1000, 30000},     // out of range: the nearest bound
        {"250", "2", 100000, 100001},  // minimum clamped to 100, above the maximum
    };
    w.RunClicked();
    for (const Case& c : cases) {
        w.minRandSec.SetText(c.min);
        w.maxRandSec.SetText(c.max);
        // A single wait could fall within the bounds by luck, so each pair of fields is tried on
        // ten waits of the same run.
        for (int i = 0; i < 10; ++i) {
            h.End(h.Playing().at(0));
            const int wait = h.LastWait();
            EXPECT_GE(wait, c.low) << c.min << ".." << c.max;
            EXPECT_LT(wait, c.high) << c.min << ".." << c.max;
            h.time.Advance(wait);
        }
    }
    EXPECT_THAT(h.prompts.Boxes(), IsEmpty());
}

TEST_F(Scheduler, OneFileIsAlwaysIndexZero)
{
    Template("while awake", {"only.wav"});
    qndTallomirAPort& w = h.Open();
    w.RunClicked();
    for (int i = 0; i < 10; ++i) {
        h.End(h.Playing()[0]);
        h.time.Advance(h.LastWait());
    }
    const std::vector<int> indexes = h.Numbers("Index found at fileind: ");
    // One draw at Run and one after each of the ten waits make 11. Delayed starts that come due in
    // the meantime add more, so the count is only a lower bound.
    ASSERT_GE(indexes.size(), 11u);
    EXPECT_EQ(indexes, std::vector<int>(indexes.size(), 0));
}

TEST_F(Scheduler, TwoFilesAlternateAcrossRunsAndAfterATemplateChange)
{
    Template("while awake", {"a.wav", "b.wav"});
    Template("other", {"c.wav", "d.wav"});
    qndTallomirAPort& w = h.Open();
    for (int run = 0; run < 3; ++run) {
        w.RunClicked();
        for (int i = 0; i < 4; ++i) {
            h.End(h.Playing()[0]);
            h.time.Advance(h.LastWait());
        }
        w.RunClicked();
        h.time.Advance(0);
        // The first two runs play "while awake" and the third plays "other", so the sequence
        // crosses both a plain restart and a change of template.
        if (run == 1)
            h.ChooseTemplate("other");
    }
    const std::vector<int> indexes = h.Numbers("Index found at fileind: ");
    // Three runs with one first draw and four draws after waits give 15, and delayed starts may
    // add to that.
    ASSERT_GE(indexes.size(), 15u);
    // A draw does not repeat the index before it, so with two files 0 must follow 1 and 1 must
    // follow 0. The last index outlives Stop and the change of template, so the rule holds across
    // those joins as well.
    for (size_t i = 1; i < indexes.size(); ++i)
        EXPECT_EQ(indexes[i], 1 - indexes[i - 1]) << "draw " << i;
}

TEST_F(Scheduler, ASingleOnceFilePlaysOnceUntilItsTemplateIsChosenAgain)
{
    Template("while asleep", {"once-hello.wav"});
    qndTallomirAPort& w = h.Open();
    h.ChooseTemplate("while asleep");
    w.RunClicked();
    EXPECT_THAT(h.NewLog(), ElementsAre("Index found at fileind: 0", "Started voice 0 file: once-hello.wav"));
    // Holds the catalogue index of the once file while it sounds, and goes back to -1 when that
    // voice ends.
    EXPECT_EQ(w.State().playingOnceInd, 0);

    h.End(h.Playing()[0]);
    EXPECT_EQ(w.State().playingOnceInd, -1);
    h.time.Advance(h.LastWait());
    const std::vector<std::string> after = h.NewLog();
    ASSERT_EQ(after.size(), 4u);
    // The first of the four lines is the wait, whose number is random, so the comparison starts
    // from the second.
    EXPECT_THAT(std::vector(after.begin() + 1, after.end()),
                ElementsAre("Trying next voice..", "No free sound slot! returning..", "  ..no free voice file, returning!"));
    EXPECT_EQ(h.PendingTimers(), 0) << "the chain has ended";

    w.RunClicked();  // Stop
    w.RunClicked();  // a new Run finds nothing to play
    EXPECT_FALSE(Running());
    EXPECT_THAT(h.NewLog(), ElementsAre("No free sound slot! returning.."));
    EXPECT_EQ(h.PendingTimers(), 0);

    // Choosing the same folder again makes the used-up once file available once more. Stop and Run
    // alone did not.
    h.ChooseTemplate("while asleep");
    w.RunClicked();
    EXPECT_TRUE(Running());
    EXPECT_THAT(h.NewLog(), ElementsAre("Index found at fileind: 0", "Started voice 0 file: once-hello.wav"));
}

TEST_F(Scheduler, AStartThatFailsShowsItsBoxLogsItsLineAndEndsItsChain)
{
    ScratchDir::Folder("while asleep");
    WindowHarness::VoiceWav("while asleep/good.wav");
    ScratchDir::File("while asleep/" + std::string(kMarkupFile), "not a wave file at all");
    qndTallomirAPort& w = h.Open();
    h.ChooseTemplate("while asleep");
    h.prompts.Clear();
    ASSERT_EQ(w.State().voiceFiles.size(), 2u);
    // The order of the files in the catalogue is not taken for granted, so the index of the bad
    // file is looked up before the random numbers are scripted.
    const int32_t bad = w.State().voiceFiles[0].name == "good.wav" ? 1 : 0;

    // The run's first voice is good, its wait is 3 s, the next draw takes the bad file.
    ScriptedRandom random({uint32_t(1 - bad), 0, uint32_t(bad)});
    w.RunClicked();
    h.End(h.Playing()[0]);
    h.time.Advance(h.LastWait());
    // The start line is logged even when the start fails, so in this mode the box is what tells a
    // failed start from a good one.
    EXPECT_EQ(h.Log().back(), "Started playing file: " + std::string(kMarkupFile));
    ASSERT_EQ(h.prompts.Boxes().size(), 1u);
    const std::string& box = h.prompts.Boxes()[0].text;
    EXPECT_EQ(box.front(), '\1') << "a path is never read as markup";
    EXPECT_TRUE(box.ends_with("while asleep/" + std::string(kMarkupFile))) << box;

    EXPECT_THAT(h.Playing(), IsEmpty());
    EXPECT_EQ(h.PendingTimers(), 0);
    const size_t lines = h.Log().size();
    // An hour is far longer than any wait, so a retry armed without a trace would show up here.
    h.time.Advance(3600 * kSecond);
    EXPECT_EQ(h.Log().size(), lines) << "the chain ended with the failed start";
    EXPECT_TRUE(Running());
}

// Before, a stream that opened but did not start counted as playing: no end
// ever came and an asleep run fell silent for good.
TEST_F(Scheduler, AStreamThatDoesNotStartShowsTheBoxAndEndsAnAsleepChain)
{
    Template("while asleep", {"a.wav"});
    qndTallomirAPort& w = h.Open();
    h.ChooseTemplate("while asleep");
    h.prompts.Clear();
    w.RunClicked();
    h.End(h.Playing()[0]);
    // Armed after the first voice has started, so that the failure hits the start that follows the
    // wait.
    fakepa::FailNextStart(paUnanticipatedHostError);
    h.time.Advance(h.LastWait());

    EXPECT_EQ(h.Log().back(), "Started playing file: a.wav");
    ASSERT_EQ(h.prompts.Boxes().size(), 1u);
    EXPECT_EQ(h.prompts.Boxes()[0].text,
              "\1File opened,\nbut could not open stream for sound file:\nwhile asleep/a.wav");
    EXPECT_EQ(fakepa::OpenStreams(), 0) << "the stream that did not start is closed";
    EXPECT_THAT(h.Playing(), IsEmpty());
    EXPECT_EQ(h.PendingTimers(), 0);
    const size_t lines = h.Log().size();
    h.time.Advance(3600 * kSecond);
    EXPECT_EQ(h.Log().size(), lines);
    EXPECT_TRUE(Running());
}

TEST_F(Scheduler, AFailedFirstStartStillBeginsTheRun)
{
    ScratchDir::Folder("while awake");
    // The four bytes are too few for a wave header, so the file is listed in the catalogue but
    // cannot be played.
    ScratchDir::File("while awake/broken.wav", "RIFF");
    qndTallomirAPort& w = h.Open();
    w.RunClicked();
    // A failed first voice differs from having nothing to draw: a file was drawn, so the run is on
    // and its delayed starts are armed.
    EXPECT_TRUE(Running());
    EXPECT_THAT(h.NewLog(), ElementsAre("Index found at fileind: 0", "Started voice 0 file: broken.wav"));
    EXPECT_EQ(h.prompts.Boxes().size(), 1u);
    EXPECT_EQ(h.PendingTimers(), 2) << "the delayed starts still come";
}

// Left to itself, a voice that cannot play is a log line, not a box, and
// its chain goes on: the run's first start and a start after a wait fail,
// and each time the next draw plays.
TEST_F(Scheduler, LeftToItselfAFailedStartIsLoggedAndItsChainWaitsAndDrawsAgain)
{
    enum class Fault { BrokenFile, Fifo, StreamOpen, StreamStart };
    struct Case {
        const char* name;
        Fault fault;
        const char* line;  // before the path
    };
    // The cases keep bare pointers into this string, so it has to outlive them and stay unchanged.
    const std::string openFailed = "File opened, but could not open stream for sound file: ";
    const Case cases[] = {
        {"broken file", Fault::BrokenFile, "Can't open sound file: "},
#ifndef _WIN32
        {"FIFO", Fault::Fifo, "Can't open sound file: "},
#endif
        {"stream does not open (no sound server)", Fault::StreamOpen, openFailed.c_str()},
        {"stream does not start", Fault::StreamStart, openFailed.c_str()},
    };
    ScratchDir::Folder("while awake");
    int n = 0;
    // "awake " does not begin with "while asleep", so those folders run in awake mode. The running
    // number gives each case a folder of its own, such as "awake 1".
    for (const char* mode : {"awake ", "while asleep "}) {
        for (const Case& c : cases) {
            const std::string folder = mode + std::to_string(++n);
            const std::string label = std::string(c.name) + " in " + folder;
            ScratchDir::Folder(folder);
            // The last drawn index is kept outside the window and survives from case to case. Left
            // alone, it could equal the first scripted index, and since a draw does not repeat an
            // index, the wrong file would be taken.
            lastFileInd = -1;
            WindowHarness::VoiceWav(std::string(folder) + "/good.wav");
            const std::string bad = std::string(folder) + "/bad.wav";
            if (c.fault == Fault::BrokenFile)
                ScratchDir::File(bad, "RIFF");
#ifndef _WIN32
            else if (c.fault == Fault::Fifo)
                ASSERT_EQ(mkfifo(bad.c_str(), 0600), 0) << label;
#endif
            else
                WindowHarness::VoiceWav(bad, 1);
            // Arms one failure for the next stream, so it has to be called right before a start of
            // the bad file. For the broken file and the FIFO it does nothing, as the file itself
            // is the fault.
            const auto fail = [&] {
                if (c.fault == Fault::StreamOpen)
                    fakepa::FailNextOpen(paUnanticipatedHostError);
                if (c.fault == Fault::StreamStart)
                    fakepa::FailNextStart(paUnanticipatedHostError);
            };
            qndTallomirAPort& w = h.Open();
            w.LeaveToItself();
            h.ChooseTemplate(folder);
            ASSERT_EQ(w.State().voiceFiles.size(), 2u) << label;
            ASSERT_EQ(w.State().awakeMode, mode[0] == 'a') << label;
            const uint32_t badInd = w.State().voiceFiles[0].name == "bad.wav" ? 0 : 1;
            // Waits of 1 s keep both failures before the delayed starts.
            w.minRandSec <<= 1;
            w.maxRandSec <<= 2;
            h.prompts.Clear();
            h.NewLog();
            // Draws and waits alternate: bad, wait, good, wait, bad, wait, good. Each wait value
            // of 0 gives the minimum of 1 s, which is why every wait logged below is 1000.
            ScriptedRandom random({badInd, 0, 1 - badInd, 0, badInd, 0, 1 - badInd});

            fail();
            w.RunClicked();
            EXPECT_TRUE(Running()) << label;
            // The reason comes between the draw and the start line, and the wait follows at once
            // because no voice will end to arm it.
            EXPECT_THAT(h.NewLog(), ElementsAre("Index found at fileind: " + std::to_string(badInd), c.line + bad,
                                                "Started voice 0 file: bad.wav", "RandomNewVoiceWait=1000_msec"))
                << label;
            h.time.Advance(1000);
            ASSERT_EQ(h.Playing().size(), 1u) << label << ": the chain drew again and played";

            h.End(h.Playing()[0]);
            // Called only now because the good voice has already opened its stream. Armed any
            // earlier, the failure would have hit that one.
            fail();
            h.time.Advance(1000);
            EXPECT_THAT(h.NewLog(), ElementsAre("Trying next voice..", "Index found at fileind: " + std::to_string(1 - badInd),
                                                "Started playing file: good.wav", "RandomNewVoiceWait=1000_msec",
                                                "Trying next voice..", "Index found at fileind: " + std::to_string(badInd),
                                                c.line + bad, "Started playing file: bad.wav",
                                                "RandomNewVoiceWait=1000_msec"))
                << label;
            // The fourth draw takes the good file again, which shows that the chain also outlived
            // the failure after a wait.
            h.time.Advance(1000);
            EXPECT_EQ(h.Playing().size(), 1u) << label;
            EXPECT_THAT(h.prompts.Boxes(), IsEmpty()) << label;
            h.Close();
        }
    }
}

TEST_F(Scheduler, AFileNamedBeyondAsciiIsListedPlayedAndLoggedReadably)
{
    struct Case { const char* file; const char* logged; };
    const Case cases[] = {
        {"ž-glas.wav", "Started voice 0 file: ž-glas.wav"},
#ifndef _WIN32
        // Linux names are bytes and need not be UTF-8; Windows names are always Unicode.
        {"\xff\xfe voice.wav", "Started voice 0 file: \\xFF\\xFE voice.wav"},
#endif
    };
    for (const Case& c : cases) {
        // Each case has a harness of its own, and the catalogue size of 1 below holds only if the
        // file of the case before is gone.
        WindowHarness fresh;
        ScratchDir::Folder("while awake");
        WindowHarness::VoiceWav(std::string("while awake/") + c.file, 7);
        qndTallomirAPort& w = fresh.Open();
        ASSERT_EQ(w.State().voiceFiles.size(), 1u) << c.logged;
        // The catalogue keeps the name's own bytes, which are needed to open the file. Only the
        // log line is spelled out.
        EXPECT_EQ(w.State().voiceFiles[0].name, c.file);
        w.RunClicked();
        EXPECT_THAT(fresh.prompts.Boxes(), IsEmpty()) << c.logged;
        ASSERT_EQ(fresh.Playing().size(), 1u) << c.logged;
        // The rate comes from tag 7, so this proves that the voice was read from the file with the
        // unusual name.
        EXPECT_EQ(fresh.Playing()[0].rate, 8007);
        EXPECT_EQ(fresh.Log().back(), c.logged);
    }
}

TEST_F(Scheduler, ControlBytesInANameAreSpelledOutInTheLogAndInBoxes)
{
    // A null box means the file plays and no box may appear. For the others the box must spell out
    // the control bytes just as the log does.
    struct Case { const char* file; bool playable; const char* logged; const char* box; };
    const Case cases[] = {
        {"del\x7F.wav", true, "Started voice 0 file: del\\x7F.wav", nullptr},
#ifdef _WIN32
        // Windows holds no byte below 0x20 in a name; DEL it does.
        {"del\x7F[31m.wav", false, "Started voice 0 file: del\\x7F[31m.wav",
         "\1Can't open sound file:\nwhile awake/del\\x7F[31m.wav"},
#else
        {"line\nfeed.wav", true, "Started voice 0 file: line\\x0Afeed.wav", nullptr},
        {"tab\tesc\x1b[31m\r.wav", false, "Started voice 0 file: tab\\x09esc\\x1B[31m\\x0D.wav",
         "\1Can't open sound file:\nwhile awake/tab\\x09esc\\x1B[31m\\x0D.wav"},
#endif
    };
    for (const Case& c : cases) {
        WindowHarness fresh;
        ScratchDir::Folder("while awake");
        if (c.playable)
            WindowHarness::VoiceWav(std::string("while awake/") + c.file);
        else
            ScratchDir::File(std::string("while awake/") + c.file, "RIFF....WAVEfmt ");
        qndTallomirAPort& w = fresh.Open();
        w.RunClicked();
        ASSERT_EQ(fresh.Log().size(), 2u) << c.logged;
        EXPECT_EQ(fresh.Log().back(), c.logged);
        // The line break after "sound file:" belongs to the message and stays real, while control
        // bytes from the name appear as \x09 or \x1B.
        if (c.box) {
            ASSERT_EQ(fresh.prompts.Boxes().size(), 1u) << c.logged;
            EXPECT_EQ(fresh.prompts.Boxes()[0].text, c.box);
        } else {
            EXPECT_THAT(fresh.prompts.Boxes(), IsEmpty());
        }
    }
}

TEST_F(Scheduler, DeviceIsTheChosenEntryElseTheFirstListedElseNone)
{
    Template("while awake", {"a.wav"});
    {
        // The default device has no output channels, so nothing is chosen.
        h.SetDevices({{"mic", 0, 2, 0}, {"speakers"}, {"headphones"}}, 0);
        qndTallomirAPort& w = h.Open();
        EXPECT_FALSE(w.playon.GetData().has_value());
        // Devices are counted from 0 with inputs included, so the microphone takes 0 and the
        // speakers, the first with output channels, are 1.
        EXPECT_EQ(w.PlayOnDevice(), 1);
        w.playon.SetData("2");
        EXPECT_EQ(w.PlayOnDevice(), 2);
        w.RunClicked();
        EXPECT_EQ(h.Playing().at(0).device, 2);
        w.RunClicked();
    }
    {
        h.SetDevices({}, paNoDevice);
        qndTallomirAPort& w = h.Open();
        EXPECT_EQ(w.PlayOnDevice(), -1);
        h.prompts.Clear();
        w.RunClicked();
        // The one opened stream is from the block above, as the harness keeps counting across
        // windows.
        EXPECT_EQ(h.Opened(), 1) << "no stream opens without a device";
        ASSERT_EQ(h.prompts.Boxes().size(), 1u) << "the slot says the voice cannot play";
        EXPECT_EQ(h.Log().back(), "Started voice 0 file: a.wav");
    }
}

// Each pause and play from the media keys, a headset button or a script is a
// Stop and a Run: the stopped run's waits and delayed starts, and the ends of
// the voices it cut, must start nothing in the run after it.
TEST_F(Scheduler, StopAndRunLeaveTheNewRunItsOwnChainsOnly)
{
    enum class Press { Button, MediaControls };
    struct Case {
        const char* name;
        const char* folder;
        // Awake mode has three chains, the first voice and two delayed starts; asleep mode has
        // one. The checks below are all derived from this number.
        int chains;
        int stops;
        Press press;
        bool endsHandledBetween;  // the cut voices' ends handled before the next Run
    };
    const Case cases[] = {
        {"awake, Stop and Run once", "while awake", 3, 1, Press::Button, true},
        {"awake, five times within a wait", "while awake", 3, 5, Press::Button, false},
        {"awake, PlayPause five times", "while awake", 3, 5, Press::MediaControls, false},
        {"asleep, Stop and Run once", "while asleep", 1, 1, Press::Button, true},
        {"asleep, five times within a wait", "while asleep", 1, 5, Press::Button, false},
        {"asleep, PlayPause five times", "while asleep", 1, 5, Press::MediaControls, true},
    };
    Template("while awake", {"a.wav", "b.wav", "c.wav", "d.wav", "e.wav"});
    Template("while asleep", {"x.wav", "y.wav", "z.wav"});
    for (const Case& c : cases) {
        qndTallomirAPort& w = h.Open();
        h.ChooseTemplate(c.folder);
        const PlayerView view = PlayerViewOf(w);
        // Both ways of pressing act as a toggle, so the same call serves as Stop and as Run.
        const auto press = [&] { c.press == Press::Button ? w.RunClicked() : view.pressRun(); };
        // Every chain of the first run waits when the presses begin.
        press();
        // By 24 s the delayed starts of an awake run have come, so ending all that sounds leaves
        // three chains waiting, or one in asleep mode.
        h.time.Advance(24 * kSecond);
        for (auto& voice : h.Playing())
            h.End(voice);
        ASSERT_EQ(w.PendingRunWaits(), c.chains) << c.name;
        for (int i = 0; i < c.stops; ++i) {
            // The first press stops and the second runs. Where the ends are not handled in
            // between, the cut voices report their end only after the new run has begun, which is
            // the harder order.
            press();
            if (c.endsHandledBetween)
                h.time.Advance(0);
            press();
            // Five rounds take half a second, far less than the shortest wait of 3 s, so the first
            // run's waits would still be due if Stop had not ended them.
            h.time.Advance(100);
        }
        ASSERT_TRUE(Running()) << c.name;
        EXPECT_EQ(h.Playing().size(), 1u) << c.name;
        // PendingRunWaits counts delayed starts as well as waits after a voice. The new first
        // voice already sounds, which leaves two in awake mode and none in asleep mode.
        EXPECT_EQ(w.PendingRunWaits(), c.chains - 1) << c.name << ": the new run's delayed starts alone";

        // No voice ends for 30 s: whatever starts comes from a delayed start.
        h.NewLog();
        const int opened = h.Opened();
        // Longer than both delayed starts and than the longest default wait of 16 s, so a leftover
        // of either kind would have fired by then.
        h.time.Advance(30 * kSecond);
        const std::vector<std::string> log = h.NewLog();
        EXPECT_EQ(std::count(log.begin(), log.end(), "Trying next voice.."), 0) << c.name << ": a stopped run's wait fired";
        EXPECT_EQ(h.Opened(), opened + c.chains - 1) << c.name;

        // Ten minutes of voices of 2 s: never more chains than the mode has.
        for (int s = 0; s < 600; ++s) {
            // A negative endAt means that no end is set yet, so the voice is given one 2 s ahead.
            // It is ended in the first step that reaches that time.
            for (auto& voice : h.Playing())
                if (voice.endAt < 0)
                    voice.endAt = h.time.Now() + 2 * kSecond;
                else if (voice.endAt <= h.time.Now())
                    h.End(voice);
            // A chain either sounds or waits, so the sum is the number of live chains. A leftover
            // from an old run would push it above what the mode allows.
            const int chains = static_cast<int>(h.Playing().size()) + w.PendingRunWaits();
            ASSERT_LE(chains, c.chains) << c.name << " at " << s << " s";
            h.time.Advance(kSecond);
        }
        h.Close();
    }
}

// A template chosen while the program runs (the schedule, a second start)
// ends the old template's chains and starts the new one's as a Run would.
TEST_F(Scheduler, ASwitchOfTemplateWhileRunningStartsOnlyTheNewTemplatesChains)
{
    struct Case { const char* from; const char* to; int chains; };
    // Both directions are needed: from three chains to one, old waits could add voices, and from
    // one to three, the new delayed starts have to be armed.
    const Case cases[] = {{"while awake", "while asleep", 1}, {"while asleep", "while awake", 3}};
    Template("while awake", {"a.wav", "b.wav", "c.wav", "d.wav"});
    Template("while asleep", {"x.wav", "y.wav", "z.wav"});
    for (const Case& c : cases) {
        qndTallomirAPort& w = h.Open();
        h.ChooseTemplate(c.from);
        w.RunClicked();
        h.time.Advance(24 * kSecond);
        for (auto& voice : h.Playing())
            h.End(voice);
        h.NewLog();

        ASSERT_TRUE(w.SwitchTemplate(c.to, qndTallomirAPort::Chooser::Person));
        EXPECT_TRUE(Running()) << c.to;
        EXPECT_EQ(w.State().voiceDir, std::string(c.to) + "/");
        // The two lines are the draw and the start of the new first voice, so the switch itself
        // logs nothing about the chains it ended.
        const std::vector<std::string> log = h.NewLog();
        ASSERT_EQ(log.size(), 2u) << c.to;
        EXPECT_TRUE(log[1].starts_with("Started voice 0 file: ")) << c.to;
        EXPECT_EQ(h.Playing().size(), 1u) << c.to;
        EXPECT_EQ(w.PendingRunWaits(), c.chains - 1) << c.to;

        const int opened = h.Opened();
        // Runs anything posted by the switch first, so that the 30 s after it start from a settled
        // window.
        h.time.Advance(0);
        h.time.Advance(30 * kSecond);
        EXPECT_EQ(h.Opened(), opened + c.chains - 1) << c.to << ": only the new template's chains start";
        // No voice is ended after the switch, so by now each chain of the new template has started
        // its voice and all of them sound together.
        EXPECT_EQ(h.Playing().size(), static_cast<size_t>(c.chains)) << c.to;
        h.Close();
    }
}

} // namespace
