#pragma once
// The main window: owns the controls and the scheduler's state (the three
// sound slots, the voice catalogue) for the life of the program.

#include "SchedulerState.h"
#include "TopWindow.h"
#include "qndTallomirAPortLayout.h"

#include <cstdint>
#include <string>

class qndTallomirAPort : public WithqndTallomirAPortLayout<TopWindow> {
public:
    static constexpr const char* kTitle = "Tallomir by Quendra: ver Jun 30 2022";
    // Delays of the second and third chain of an awake run.
    static constexpr int kSecondVoiceDelayMs = 12000;
    static constexpr int kThirdVoiceDelayMs = 24000;

    qndTallomirAPort();
    ~qndTallomirAPort() override;

    // The program runs while the Run button reads anything but "run".
    bool IsRunning() const;
    void RunClicked();
    void AppendLog(const std::string& message);

    void AboutClicked();
    void AboutLClicked();
    void AboutRClicked();

    // Voice folders and the scheduler (VoiceScheduling.cpp).
    void FillTemplates();
    void TemplateChanged();
    bool StartVoice(int k);
    void DelayedStart(int k);
    int32_t PickVoiceFile();
    void ScheduleNextVoice();
    void TryNextVoice();
    void VoiceFinished(int32_t tag);
    int PlayOnDevice() const;

    const SchedulerState& State() const { return state; }

private:
    void FillDevices();
    bool AnySlotPlaying() const;

    // Changed only by the steps above. Destroyed before the window's base:
    // the slots (2, 1, 0) abort their streams before the base drops every
    // callback still pending for the window.
    SchedulerState state;
};
