#include "Event.h"

#include <gtest/gtest.h>

#include <string>

TEST(Event, RemovingOneHandlerLeavesTheOthersInOrder)
{
    Event<int> event;
    std::string calls;
    event << [&](int n) { calls += "a" + std::to_string(n); };
    const Event<int>::Key b = event.Add([&](int n) { calls += "b" + std::to_string(n); });
    event << [&](int n) { calls += "c" + std::to_string(n); };

    event(1);
    event.Remove(b);
    event(2);
    event.Remove(b);  // twice: nothing else goes
    event(3);
    EXPECT_EQ(calls, "a1b1c1a2c2a3c3");
}

TEST(Event, AKeyFromBeforeAReplacementRemovesNothingAfterIt)
{
    Event<> event;
    int calls = 0;
    const Event<>::Key old = event.Add([&] { calls += 100; });
    event = [&] { ++calls; };
    event.Remove(old);
    event();
    EXPECT_EQ(calls, 1) << "the replacing handler was removed by a stale key";
}
