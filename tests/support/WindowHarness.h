#pragma once
// A real main window in a scratch folder, on the manual clock, with recorded
// message boxes and the fake PortAudio: voices end when the test says so.
// Tests that link the app library include it.

#include "ManualTime.h"
#include "RecordingPrompts.h"
#include "ScratchDir.h"
#include "VoiceDraw.h"
#include "WavBuilder.h"
#include "qndTallomirAPort.h"

#include "FakePortAudio.h"
#include "Random.h"
#include "TimerQueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class WindowHarness {
public:
    // One stream the program opened, with what it was opened for.
    struct Voice {
        PaStream* stream = nullptr;
        int device = -1;
        double rate = 0;  // tells the voice files of a test apart
        bool ended = false;
        int64_t endAt = -1;  // manual-clock moment a test chose to end it, if any
        std::string alsaDevice;  // opened by an ALSA device string instead
    };

    WindowHarness()
    {
        fakepa::Reset();
        RestoreDevices();
        lastFileInd = -1;
        SeedRandom(20220630);
    }

    ~WindowHarness()
    {
        window.reset();
        fakepa::Reset();
    }

    // A playable voice: 16-bit mono, its sample rate 8000 + rateTag.
    static void VoiceWav(const std::string& path, int rateTag = 0, size_t bytes = 2048)
    {
        // A voice that never lands on disk would leave a test waiting for it.
        if (!wavbuilder::WriteFile(path, wavbuilder::PcmWav(1, 8000 + rateTag, 16, wavbuilder::Ramp(bytes))))
            ADD_FAILURE() << "cannot write " << path;
    }

    void SetDevices(std::vector<fakepa::Device> list, PaDeviceIndex defaultOutput)
    {
        devices = std::move(list);
        defaultDevice = defaultOutput;
        RestoreDevices();
    }

    qndTallomirAPort& Open(qndTallomirAPort::StartScan scan = qndTallomirAPort::StartScan::WhileAwake)
    {
        window = std::make_unique<qndTallomirAPort>(scan);
        return *window;
    }
    qndTallomirAPort& W() { return *window; }
    bool IsOpen() const { return window != nullptr; }
    void Close() { window.reset(); }

    // The user picks a template from the list.
    void ChooseTemplate(const std::string& name)
    {
        window->curTemplate.SetData(name);
        window->curTemplate.WhenAction();
    }

    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        const std::string text = window->text.GetText();
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            lines.push_back(text.substr(start, end - start));
        return lines;
    }

    // The log lines written since the previous call.
    std::vector<std::string> NewLog()
    {
        std::vector<std::string> lines = Log();
        std::vector<std::string> fresh(lines.begin() + static_cast<long>(std::min(logMark, lines.size())), lines.end());
        logMark = lines.size();
        return fresh;
    }

    // Every number logged after prefix, in order.
    std::vector<int> Numbers(const std::string& prefix) const
    {
        std::vector<int> numbers;
        for (const std::string& line : Log())
            if (line.starts_with(prefix))
                numbers.push_back(std::stoi(line.substr(prefix.size())));
        return numbers;
    }

    int LastWait() const
    {
        const std::vector<int> waits = Numbers("RandomNewVoiceWait=");
        if (waits.empty()) {
            ADD_FAILURE() << "no wait logged";
            return 0;
        }
        return waits.back();
    }

    // The window's own callbacks and its run's waits.
    int PendingTimers() const
    {
        return TimerQueue::Instance().Pending(static_cast<const Ctrl*>(window.get())) + window->PendingRunWaits();
    }

    // Picks up the streams opened since the last call and forgets the
    // recorded calls, so that a long run holds no growing record.
    void Harvest()
    {
        for (const fakepa::Call& call : fakepa::Calls()) {
            if (call.name != "Pa_OpenStream" || call.result != paNoError)
                continue;
            // A closed stream's handle may come back for a new one.
            for (Voice& v : voices)
                if (v.stream == call.stream)
                    v.ended = true, v.stream = nullptr;
            voices.push_back(
                {call.stream, call.open.device, call.open.sampleRate, false, -1, call.open.alsaDeviceString});
            ++opened;
        }
        // Stop, or a slot reused while it plays, ends voices on the program's side.
        for (Voice& v : voices)
            if (!v.ended && Pa_IsStreamActive(v.stream) != 1)
                v.ended = true;
        fakepa::Reset();
        RestoreDevices();
        std::erase_if(voices, [](const Voice& v) { return v.ended; });
    }

    // Voices still sounding, oldest first.
    std::vector<Voice>& Playing()
    {
        Harvest();
        return voices;
    }

    // Plays a voice to its end on the fake device and lets the window
    // handle the end notification it posted.
    void End(Voice& voice)
    {
        fakepa::RunToEnd(voice.stream, kMaxBlocks);
        voice.ended = true;
        time.Advance(0);
    }

    void EndAll()
    {
        for (Voice& v : Playing())
            End(v);
        Harvest();
    }

    int Opened() { Harvest(); return opened; }

    ScratchDir dir;
    RecordingPrompts prompts;
    ManualTime time;

private:
    // Far more blocks than a test voice and its silent tail need.
    static constexpr int kMaxBlocks = 10000;

    void RestoreDevices()
    {
        fakepa::SetDevices(devices);
        fakepa::SetDefaultOutput(defaultDevice);
    }

    std::vector<fakepa::Device> devices{{"Fake speakers"}};
    PaDeviceIndex defaultDevice = 0;
    std::unique_ptr<qndTallomirAPort> window;
    std::vector<Voice> voices;
    int opened = 0;
    size_t logMark = 0;
};

// The harness as a GoogleTest fixture for the window's own tests: a "while
// awake" template, which the window chooses at start, and the window opened
// on first use, so a test can set the devices up before.
class WindowFixture : public testing::Test, protected WindowHarness {
protected:
    WindowFixture() { ScratchDir::Folder("while awake"); }

    qndTallomirAPort& Window() { return IsOpen() ? W() : Open(); }
};
