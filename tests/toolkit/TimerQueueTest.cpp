#include "ManualTime.h"
#include "RecordingPrompts.h"
#include "TimerQueue.h"
#include "TopWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class TimerQueueTest : public testing::Test {
protected:
    ManualTime time;
    TopWindow window;  // callbacks are keyed to a control
    std::vector<std::string> fired;

    auto Mark(std::string name)
    {
        return [this, name] { fired.push_back(name); };
    }
};

TEST_F(TimerQueueTest, APumpRunsOneDueCallbackAfterArmingForTheNext)
{
    // What the pump would wait for, seen as it is armed: before the callback
    // runs, so a callback that opens a box leaves the rest to the box's loop.
    TimerQueue& queue = TimerQueue::Instance();
    const auto rearm = [&] {
        const auto wait = queue.WaitForNext();
        fired.push_back(wait ? "arm " + std::to_string(*wait) : "arm none");
    };
    window.SetTimeCallback(0, Mark("a"));
    window.SetTimeCallback(0, Mark("b"));
    window.SetTimeCallback(100, Mark("c"));
    queue.RunOneDue(rearm);
    queue.RunOneDue(rearm);
    queue.RunOneDue(rearm);  // nothing due: armed alone
    EXPECT_EQ(fired, (std::vector<std::string>{"arm 0", "a", "arm 100", "b", "arm 100"}));
    time.Advance(100);
    fired.clear();
    queue.RunOneDue(rearm);
    EXPECT_EQ(fired, (std::vector<std::string>{"arm none"})) << "the manual clock ran c already";
}

TEST_F(TimerQueueTest, FiresByDeadlineThenByArmingOrder)
{
    window.SetTimeCallback(300, Mark("300"));
    window.SetTimeCallback(100, Mark("100a"));
    window.PostCallback(Mark("post"));
    window.SetTimeCallback(100, Mark("100b"));

    time.Advance(99);
    EXPECT_EQ(fired, std::vector<std::string>({"post"}));
    time.Advance(1);
    EXPECT_EQ(fired, std::vector<std::string>({"post", "100a", "100b"}));
    time.Advance(1000);
    EXPECT_EQ(fired.back(), "300");
}

TEST_F(TimerQueueTest, ArmingOnTheSameWindowCancelsNothing)
{
    window.SetTimeCallback(12000, Mark("slot 1"));
    window.SetTimeCallback(24000, Mark("slot 2"));
    window.SetTimeCallback(5000, Mark("wait"));
    EXPECT_EQ(TimerQueue::Instance().Pending(&window), 3);

    time.Advance(24000);
    EXPECT_EQ(fired, std::vector<std::string>({"wait", "slot 1", "slot 2"}));
    EXPECT_EQ(TimerQueue::Instance().Pending(&window), 0);
}

TEST_F(TimerQueueTest, CallbackArmedByACallbackFiresAtItsOwnTime)
{
    window.SetTimeCallback(1000, [this] {
        fired.push_back("first at " + std::to_string(time.Now()));
        window.SetTimeCallback(500, [this] { fired.push_back("second at " + std::to_string(time.Now())); });
    });
    const int64_t start = time.Now();
    time.Advance(10000);
    EXPECT_EQ(fired, std::vector<std::string>({"first at " + std::to_string(start + 1000),
                                               "second at " + std::to_string(start + 1500)}));
}

TEST_F(TimerQueueTest, DestroyingAControlDropsItsCallbacksOnly)
{
    {
        TopWindow doomed;
        doomed.SetTimeCallback(10, Mark("doomed timer"));
        doomed.PostCallback(Mark("doomed post"));
        window.SetTimeCallback(10, Mark("survivor"));
    }
    time.Advance(100);
    EXPECT_EQ(fired, std::vector<std::string>({"survivor"}));
}

// An audio thread posts its end notification while the GUI thread waits for
// that thread inside a callback: the post must not wait for the queue.
TEST_F(TimerQueueTest, PostFromAnotherThreadWhileACallbackRuns)
{
    window.PostCallback([this] {
        std::thread audio([this] { window.PostCallback(Mark("from audio thread")); });
        audio.join();
        fired.push_back("callback done");
    });
    time.RunDue();
    EXPECT_EQ(fired, std::vector<std::string>({"callback done", "from audio thread"}));
}

// A modal box runs its own event loop, and timers keep firing inside it.
TEST_F(TimerQueueTest, TimersFireInsideAModalBox)
{
    RecordingPrompts prompts;
    prompts.whileOpen = [this](const RecordingPrompts::Box&) { time.Advance(2000); };
    window.SetTimeCallback(1000, Mark("during the box"));
    window.PostCallback([this] {
        Exclamation(PlainText("Can't open sound file:\nx.wav"));
        fired.push_back("box closed");
    });
    time.RunDue();
    EXPECT_EQ(fired, std::vector<std::string>({"during the box", "box closed"}));
}

} // namespace
