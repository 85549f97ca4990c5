// The log's line per voice while loudness is on: after the voice's own start
// line, and none while loudness is off.

#include "WindowHarness.h"

#include "LoudnessTarget.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using testing::ElementsAre;

namespace {

// Drives the window through the harness and compares the exact log lines that a click on the run
// button adds. The folder holds one voice, a.wav, which the expected lines take as silent or too
// short, so loudness being on shows in the log and not in a changed level.
class LoudnessLog : public testing::Test {
protected:
    void SetUp() override
    {
#ifndef _WIN32
        // The cache goes to the scratch folder, not the user's own.
        setenv("XDG_CACHE_HOME", h.dir.Path().c_str(), 1);
#endif
        ScratchDir::Folder("while awake");
        WindowHarness::VoiceWav("while awake/a.wav");
    }
    // Runs before h is destroyed, so the variable no longer names the scratch folder once the
    // harness goes.
    void TearDown() override
    {
#ifndef _WIN32
        unsetenv("XDG_CACHE_HOME");
#endif
    }

    WindowHarness h;
};

}  // namespace

TEST_F(LoudnessLog, EachVoiceSaysItsLevelAfterItsStartLine)
{
    struct Case {
        const char* name;
        std::optional<double> target;
        const char* folderTarget;  // nullptr: no loudness.txt
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"off", std::nullopt, nullptr, {"Index found at fileind: 0", "Started voice 0 file: a.wav"}},
        {"off, whatever the folder says", std::nullopt, "-30",
         {"Index found at fileind: 0", "Started voice 0 file: a.wav"}},
        {"on", -23.0, nullptr,
         {"Index found at fileind: 0", "Started voice 0 file: a.wav",
          "Loudness: silent or too short to measure, played unchanged"}},
        {"on, a bad target file", -23.0, "soft",
         {"Index found at fileind: 0", "Started voice 0 file: a.wav",
          "Loudness: loudness.txt holds no target between -70 and 0 LUFS, played unchanged"}},
    };
    for (const Case& c : cases) {
        // The cases share one folder: without this, the -30 written for the second case would
        // still be there for the third, which expects no target file. Where there is no file,
        // remove fails and its result is ignored.
        std::remove((std::string("while awake/") + kTargetFileName).c_str());
        // The unnamed stream closes at the end of its statement, so the text is written before the
        // window opens.
        if (c.folderTarget)
            std::ofstream(std::string("while awake/") + kTargetFileName) << c.folderTarget;
        qndTallomirAPort& w = h.Open();
        w.Levels().SetTarget(c.target);
        // Drops the lines logged while opening, so the next NewLog holds only what the click
        // added.
        h.NewLog();
        w.RunClicked();
        EXPECT_EQ(h.NewLog(), c.log) << c.name;
        w.RunClicked();
        h.Close();
    }
}

TEST_F(LoudnessLog, TheChosenTemplateIsMeasuredBeforeItsFirstVoicePlaysAndStopDropsTheRest)
{
    qndTallomirAPort& w = h.Open(qndTallomirAPort::StartScan::Later);
    w.Levels().SetTarget(-23.0);
    ASSERT_TRUE(w.ChooseTemplate("while awake", qndTallomirAPort::Chooser::Person));
    h.time.RunDue();
    // One voice in the folder makes one measurement, and it is made before the first click.
    EXPECT_EQ(w.Levels().Measurements(), 1);
    h.NewLog();
    w.RunClicked();
    EXPECT_THAT(h.NewLog(), ElementsAre("Index found at fileind: 0", "Started voice 0 file: a.wav",
                                        "Loudness (cached): silent or too short to measure, played unchanged"));
    EXPECT_EQ(w.Levels().Measurements(), 1) << "the first voice was measured as it played";
    w.RunClicked();
    EXPECT_FALSE(w.Levels().MeasuringAhead()) << "Stop left slices to run";
    h.Close();
}
