#pragma once
// A main window built in a temporary working directory, on the manual clock,
// with message boxes recorded and the fake PortAudio behind the slots.

#include "FakePortAudio.h"
#include "ManualTime.h"
#include "RecordingPrompts.h"
#include "TempDir.h"
#include "qndTallomirAPort.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

class WindowFixture : public testing::Test {
protected:
    void SetUp() override
    {
        fakepa::Reset();
        fakepa::SetDevices({{"Speakers", 0, 0, 2}});
        fakepa::SetDefaultOutput(0);
        previousDir = std::filesystem::current_path();
        std::filesystem::current_path(dir.Path());
        std::filesystem::create_directory("while awake");
    }

    void TearDown() override
    {
        window.reset();
        std::filesystem::current_path(previousDir);
    }

    qndTallomirAPort& Window()
    {
        if (!window)
            window = std::make_unique<qndTallomirAPort>();
        return *window;
    }

    TempDir dir;
    ManualTime time;
    RecordingPrompts prompts;
    std::filesystem::path previousDir;
    std::unique_ptr<qndTallomirAPort> window;
};
