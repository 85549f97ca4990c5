/*
 * Checks the main window's contract: its labels and defaults, the geometry of its controls, the
 * run/stop button, the output device list and what closing drops. The fixture builds the window at
 * the first Window() call, so a test must put its voice files and fake devices in place before
 * that call. Geometry tests share one table of places and one list of controls, matched by index.
 * Tests press run by invoking its action directly, then read the state of the controls, the timer
 * queue and the count of PortAudio calls.
 */
#include "WindowHarness.h"

#include "QtCtrl.h"
#include "TimerQueue.h"

#include <QWidget>

#include <algorithm>

#include <string>
#include <vector>

namespace {

using WindowTest = WindowFixture;

// Where a control must be, in layout units, for a window of the given size.
struct Place {
    const char* id;
    // Chooses how a and b are read, as vstretch does for c and d. "run" is fixed, so 8, 72 spans 8
    // to 80; "text" stretches, so 16, 16 spans 16 to 544 in a window 560 wide.
    bool hstretch;
    int a, b;  // left and width, or left and right margins
    bool vstretch;
    int c, d;  // top and height, or top and bottom margins
};

// Same order as Controls(): ExpectPlaces pairs the two by index, so a control added, removed or
// moved in one must change in the other.
const Place kPlaces[] = {
    {"run", false, 8, 72, false, 4, 20},
    {"maxRandSec", false, 388, 60, false, 4, 19},
    {"dv___2", false, 276, 108, false, 4, 19},
    {"minRandSec", false, 208, 60, false, 4, 19},
    {"dv___4", false, 96, 108, false, 4, 19},
    {"dv___5", false, 18, 50, false, 50, 16},
    {"dv___6", false, 20, 48, false, 28, 16},
    {"text", true, 16, 16, true, 72, 12},
    {"playon", false, 68, 380, false, 48, 19},
    {"curTemplate", false, 76, 372, false, 28, 19},
    {"about", false, 492, 64, false, 4, 20},
    {"aboutR", true, 541, 7, false, 8, 9},
    {"aboutL", true, 495, 53, false, 8, 9},
};

// The order counts twice: it pairs each control with its row in kPlaces, and it is the stacking
// order, bottom to top, that LaterControlsLieAboveEarlierOnes expects.
std::vector<Ctrl*> Controls(qndTallomirAPort& w)
{
    return {&w.run, &w.maxRandSec, &w.dv___2, &w.minRandSec, &w.dv___4, &w.dv___5, &w.dv___6,
            &w.text, &w.playon, &w.curTemplate, &w.about, &w.aboutR, &w.aboutL};
}

void ExpectPlaces(qndTallomirAPort& w, const char* when)
{
    const Size window = w.GetSize();
    const std::vector<Ctrl*> controls = Controls(w);
    for (size_t i = 0; i < controls.size(); ++i) {
        const Place& p = kPlaces[i];
        const Rect r = controls[i]->GetRect();
        // Rect takes edges, not sizes, so both cases are brought to a right edge. A stretched
        // control measures it from the window's current width, which is why one table serves every
        // window size.
        const int right = p.hstretch ? window.cx - Zx(p.b) : Zx(p.a) + Zx(p.b);
        const int bottom = p.vstretch ? window.cy - Zy(p.d) : Zy(p.c) + Zy(p.d);
        EXPECT_EQ(controls[i]->GetLayoutId(), p.id);
        EXPECT_EQ(r, (Rect{Zx(p.a), Zy(p.c), right, bottom})) << p.id << " " << when;
    }
}

TEST_F(WindowTest, ControlsHaveTheirLabelsRangesAndDefaults)
{
    qndTallomirAPort& w = Window();
    EXPECT_EQ(w.GetTitle(), "Tallomir by Quendra: ver Jun 30 2022");
    EXPECT_TRUE(w.IsSizeable());
    EXPECT_TRUE(w.HasMinimizeBox());
    EXPECT_TRUE(w.HasMaximizeBox());
    EXPECT_EQ(w.GetLayoutId(), "qndTallomirAPortLayout");

    EXPECT_EQ(w.run.GetLabel(), "run");
    EXPECT_EQ(w.about.GetLabel(), "about");
    EXPECT_EQ(w.dv___2.GetText(), "MaxRandomTimeSec");
    EXPECT_EQ(w.dv___4.GetText(), "MinRandomTimeSec");
    EXPECT_EQ(w.dv___5.GetText(), "PlayOn->");
    EXPECT_EQ(w.dv___6.GetText(), "Template");

    EXPECT_EQ(w.minRandSec.GetData().number, 6);
    EXPECT_EQ(w.maxRandSec.GetData().number, 16);
    EXPECT_EQ(w.minRandSec.GetConvert().GetMin(), 1);
    EXPECT_EQ(w.minRandSec.GetConvert().GetMax(), 100);
    EXPECT_EQ(w.maxRandSec.GetConvert().GetMin(), 1);
    EXPECT_EQ(w.maxRandSec.GetConvert().GetMax(), 30);
    // The range binds only numbers: null passes, so clearing the field gives null and not 1 or the
    // default 6.
    EXPECT_FALSE(w.minRandSec.GetConvert().IsNotNull());
    w.minRandSec.SetText("");
    EXPECT_TRUE(w.minRandSec.GetData().IsNull()) << "an empty field is allowed";

    EXPECT_FALSE(w.text.IsEditable());
    // The casts give the braced list one element type; without them the loop could not deduce it
    // from controls of different classes.
    for (Ctrl* c : {(Ctrl*)&w.maxRandSec, (Ctrl*)&w.minRandSec, (Ctrl*)&w.text, (Ctrl*)&w.playon,
                    (Ctrl*)&w.curTemplate, (Ctrl*)&w.aboutL, (Ctrl*)&w.aboutR})
        EXPECT_FALSE(c->IsWantFocus()) << c->GetLayoutId();
    EXPECT_TRUE(w.run.IsWantFocus());
    EXPECT_EQ(w.text.GetText(), "");
}

TEST_F(WindowTest, ControlsKeepTheirPlacesAndStretchedOnesFollowTheEdges)
{
    qndTallomirAPort& w = Window();
    EXPECT_EQ(w.GetSize(), (Size{Zx(560), Zy(332)}));
    ExpectPlaces(w, "at the layout size");

    w.SetSize({Zx(560) + 300, Zy(332) + 200});
    ExpectPlaces(w, "enlarged");
    EXPECT_EQ(w.about.GetRect().Width(), Zx(64)) << "the About button keeps its width";
    // Unscaled, aboutL's right edge goes from 507 to 807 while the button's stays at 556.
    EXPECT_GT(w.aboutL.GetRect().right, w.about.GetRect().right)
        << "widened, the switch reaches past the About button";
}

TEST_F(WindowTest, CannotBeMadeSmallerThanTheLayout)
{
    qndTallomirAPort& w = Window();
    EXPECT_EQ(w.GetMinSize(), (Size{Zx(560), Zy(332)}));
    w.SetSize({100, 100});
    EXPECT_EQ(w.GetSize(), (Size{Zx(560), Zy(332)}));
    // Qt must know the limit too, as it governs resizing by the user, which does not pass through
    // SetSize.
    EXPECT_EQ(Widget(w)->minimumSize(), QSize(Zx(560), Zy(332)));
}

TEST_F(WindowTest, LaterControlsLieAboveEarlierOnes)
{
    qndTallomirAPort& w = Window();
    // Qt keeps child widgets in stacking order, the last on top. It matters for aboutR and aboutL,
    // which lie within the about button's area and would be covered by it if they came earlier.
    const QList<QObject*> order = Widget(w)->children();
    const std::vector<Ctrl*> controls = Controls(w);
    std::vector<int> positions;
    for (Ctrl* c : controls)
        positions.push_back(static_cast<int>(order.indexOf(Widget(*c))));
    EXPECT_TRUE(std::is_sorted(positions.begin(), positions.end()));
}

TEST_F(WindowTest, RunWithAnEmptyCatalogueStaysStopped)
{
    qndTallomirAPort& w = Window();
    ASSERT_TRUE(w.State().voiceFiles.empty());
    // Taken after the window is built, so timers it may have started itself do not count.
    const int pending = TimerQueue::Instance().Pending();
    w.run.WhenAction();
    EXPECT_EQ(w.run.GetLabel(), "run");
    EXPECT_TRUE(w.curTemplate.IsEditable());
    EXPECT_TRUE(w.playon.IsEditable());
    EXPECT_EQ(TimerQueue::Instance().Pending(), pending) << "no timer may be armed";
}

TEST_F(WindowTest, RunLocksTheListsAndStopUnlocksThemAndAbortsEverySlot)
{
    // Written before the window is built, so that its catalogue holds one voice; with none, run
    // would stay stopped.
    VoiceWav("while awake/a.wav");
    qndTallomirAPort& w = Window();
    ASSERT_EQ(w.State().voiceFiles.size(), 1u);

    w.run.WhenAction();
    EXPECT_EQ(w.run.GetLabel(), "stop");
    EXPECT_TRUE(w.IsRunning());
    EXPECT_FALSE(w.curTemplate.IsEditable());
    EXPECT_FALSE(w.playon.IsEditable());
    EXPECT_TRUE(w.minRandSec.IsEditable()) << "the waits stay editable while running";

    // Counted after the start, so that only aborts made by the stop can satisfy the check below.
    const int aborts = fakepa::CountCalls("Pa_AbortStream");
    w.run.WhenAction();
    EXPECT_EQ(w.run.GetLabel(), "run");
    EXPECT_TRUE(w.curTemplate.IsEditable());
    EXPECT_TRUE(w.playon.IsEditable());
    EXPECT_FALSE(w.State().slots[0].IsPlaying());
    EXPECT_GE(fakepa::CountCalls("Pa_AbortStream"), aborts + 1);
}

TEST_F(WindowTest, DeviceListShowsOutputDevicesAndSelectsTheDefault)
{
    fakepa::SetDevices({{"Mic", 0, 2, 0}, {"HDMI", 1, 0, 8}, {"Speakers", 0, 2, 2}});
    fakepa::SetDefaultOutput(2);
    qndTallomirAPort& w = Window();
    ASSERT_EQ(w.playon.GetCount(), 2) << "input-only devices are not listed";
    // Keys are PortAudio device indexes, not rows: with the microphone at index 0 left out, row 0
    // has key "1".
    EXPECT_EQ(w.playon.GetKey(0), "1");
    EXPECT_EQ(w.playon.GetValue(0), "HDMI (index= 1, in/out= 0/8, API= 1");
    EXPECT_EQ(w.playon.GetKey(1), "2");
    EXPECT_EQ(w.playon.GetData(), "2");
    EXPECT_EQ(w.PlayOnDevice(), 2);
}

TEST_F(WindowTest, DefaultDeviceWithoutOutputsLeavesNoSelection)
{
    // The default, index 0, has no outputs and so no row. The speakers are listed but not selected
    // in its stead.
    fakepa::SetDevices({{"Mic", 0, 2, 0}, {"Speakers", 0, 0, 2}});
    fakepa::SetDefaultOutput(0);
    qndTallomirAPort& w = Window();
    EXPECT_EQ(w.playon.GetCount(), 1);
    EXPECT_FALSE(w.playon.GetData());
}

TEST_F(WindowTest, ClosingTheWindowDropsEveryPendingCallback)
{
    qndTallomirAPort& w = Window();
    bool ran = false;
    w.SetTimeCallback(24000, [&] { ran = true; });
    w.PostCallback([&] { ran = true; });
    Close();
    // Goes past the 24000 wait, so a timer that outlived the window would fire here.
    time.Advance(30000);
    EXPECT_FALSE(ran);
}

} // namespace
