// What reaches standard error once the sound system has started: everything
// but PortAudio's own prints, however the writes split the lines.

#include "StderrFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kPortAudio =
    "Expression 'alsa_snd_pcm_poll_descriptors_revents( self->pcm, pfds, self->nfds, &revents )' failed in "
    "'src/hostapi/alsa/pa_linux_alsa.c', line: 3665\n";
constexpr const char* kAssertion = "tallomir: SoundSlot.cpp:90: PlayFile: Assertion `position >= 0' failed.\n";
constexpr const char* kTerminate = "terminate called after throwing an instance of 'std::bad_alloc'\n  what():  std::bad_alloc\n";

// Feeds the writes one after another through one filter.
std::string Through(const std::vector<std::string>& writes)
{
    StderrFilter filter;
    std::string out;
    for (const std::string& w : writes)
        out += filter.Feed(w);
    return out;
}

// Every split of the text into two writes gives the same result.
std::string AnySplit(const std::string& text)
{
    const std::string whole = Through({text});
    for (size_t at = 1; at < text.size(); ++at)
        EXPECT_EQ(Through({text.substr(0, at), text.substr(at)}), whole) << "split at " << at;
    return whole;
}

TEST(StderrFilter, DropsOnlyPortAudiosLines)
{
    struct Case {
        const char* name;
        std::string in;
        std::string out;
    };
    const std::string pa = kPortAudio;
    const Case cases[] = {
        {"PortAudio's failed check", pa, ""},
        {"five of them, as a lost server gives", pa + pa + pa + pa + pa, ""},
        {"a failed assertion", kAssertion, kAssertion},
        {"std::terminate's message", kTerminate, kTerminate},
        {"PortAudio's lines around an assertion", pa + kAssertion + pa, kAssertion},
        {"the same words inside another line", std::string("note: ") + pa, std::string("note: ") + pa},
        {"a line that starts like PortAudio's and is not", "Expression 'x' is fine\n", "Expression 'x' is fine\n"},
        {"empty lines", "\n\n", "\n\n"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnySplit(c.in), c.out) << c.name;
}

TEST(StderrFilter, AnUnfinishedLineGoesOutAsSoonAsItCannotBePortAudios)
{
    StderrFilter filter;
    // A crash may leave no line feed: what came must already be out.
    EXPECT_EQ(filter.Feed("tallomir: fatal"), "tallomir: fatal");
    EXPECT_EQ(filter.Feed(" error\n"), " error\n");
    EXPECT_EQ(filter.Feed("Expr"), "") << "could still be PortAudio's";
    EXPECT_EQ(filter.Feed("ession 'ret' failed in 'pa_linux_alsa.c', line: 1\n"), "");
    EXPECT_EQ(filter.Feed("Expo"), "Expo");
}

}  // namespace
