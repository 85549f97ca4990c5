#pragma once
// The main window: owns the controls and the scheduler's state (the three
// sound slots, the voice catalogue) for the life of the program.

#include "Event.h"
#include "Outputs.h"
#include "SchedulerState.h"
#include "TemplateView.h"
#include "TimerQueue.h"
#include "TopWindow.h"
#include "VoiceLevels.h"
#include "qndTallomirAPortLayout.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OutputWatch;

class qndTallomirAPort : public WithqndTallomirAPortLayout<TopWindow>, public TemplateView {
public:
    static constexpr const char* kTitle = "Tallomir by Quendra: ver Jun 30 2022";
    // Delays of the second and third chain of an awake run.
    static constexpr int kSecondVoiceDelayMs = 12000;
    static constexpr int kThirdVoiceDelayMs = 24000;

    // Which template the start scans: "while awake" at once, as the window
    // always did, or none until the start options have chosen one (so that a
    // named template or the one of the hour is the only folder read).
    enum class StartScan { WhileAwake, Later };

    explicit qndTallomirAPort(StartScan scan = StartScan::WhileAwake);
    ~qndTallomirAPort() override;

    // The program runs while the Run button reads anything but "run".
    bool IsRunning() const override;
    void RunClicked() override;
    void AppendLog(const std::string& message) override;
    // Fired with each message AppendLog adds: the log file's copy.
    Event<const std::string&> WhenLogLine;

    void AboutClicked();
    void AboutLClicked();
    void AboutRClicked();

    // The template list and the choice in it (TemplateView.h).
    TemplateList Templates() const override;
    bool ChooseTemplate(const std::string& folder, Chooser by) override;
    bool SwitchTemplate(const std::string& folder, Chooser by) override;
    bool StartScanPending() const override { return startScanPending; }
    // Fired when a template has been chosen, its waits in the fields.
    Event<Chooser> WhenTemplateChosen;
    int PersonChoices() const override { return personChoices; }

    // Left to itself (started with --run or a schedule): a voice that cannot
    // be loaded or started is written to the log instead of a box, and its
    // chain waits and draws again as if the voice had ended.
    void LeaveToItself();
    bool LeftAlone() const override { return leftAlone; }
    bool FoundNothingToPlay() const override { return foundNothing; }

    // Voice folders and the scheduler (VoiceScheduling.cpp).
    void FillTemplates();
    bool StartVoice(int k);
    void DelayedStart(int k);
    int32_t PickVoiceFile();
    void ScheduleNextVoice();
    void TryNextVoice();
    void VoiceFinished(int64_t tag);
    // The waits and delayed starts the current run has armed.
    int PendingRunWaits() const { return runWaits.Pending(); }
    int PlayOnDevice() const;

    // "PlayOn->" follows the system's outputs as they come and go from now on.
    void FollowOutputs();
    // Fills "PlayOn->" again from the outputs there are now; the chosen entry
    // stays chosen, also where its output went away.
    void OutputsChanged();
    // The chosen output's stable name; empty when none is chosen.
    std::string ChosenOutputName() const;
    // Chooses the output of that stable name, else of that description;
    // false when no output there has it.
    bool ChooseOutput(const std::string& name);
    // The device the next voice plays on: the chosen output's, or while it is
    // away the default one, said once in the log (and its return too).
    int OutputForVoice();
    // --output: the output named, else the default with a line in the log.
    void ChooseOutputAtStart(const std::string& name);
    bool AnySlotPlaying() const override;

    // For the desktop's media controls: fired when the Run button's label
    // changes and when a voice starts; the path of the voice that started
    // last, empty before the first.
    Event<> WhenPlayerChanged;
    const std::string& LastVoice() const { return lastVoice; }

    const SchedulerState& State() const { return state; }
    // The voices' loudness target and the master volume, shared by the slots.
    VoiceLevels& Levels() { return levels; }

private:
    // A change of outputs that could not be followed yet: PortAudio is
    // restarted for it only while no stream is open.
    static constexpr int kOutputsRetryMs = 500;

    void FillDevices();
    std::optional<Output> ChosenOutput() const;
    void TemplateChanged();
    // The chosen template's voices to the levels, to be measured ahead.
    void MeasureVoicesAhead();
    void Stop();
    // The first voice at once and, awake, the delayed starts of the other two
    // chains. False when no voice could be drawn.
    bool StartChains();
    // Reads the chosen template's folder again. Left to itself the failure goes
    // to the log, and only when the folder was there before.
    void Rescan();
    // Where a failure's text goes: a box (empty), or left to itself the log.
    std::function<void(const std::string&)> FailureReportFor();
    // Plays entry i of the catalogue in slot, marks a once-file as sounding,
    // writes logLine with the file's name and tells the media controls; a
    // program left to itself goes on with the chain when the start fails.
    bool PlayVoice(SoundSlot& slot, int32_t i, const std::string& logLine);

    std::string lastVoice;
    int personChoices = 0;
    bool leftAlone = false;
    bool foundNothing = false;
    bool startScanPending = false;
    // The chosen template's folder could not be listed at its latest scan.
    bool folderMissing = false;
    // Left to itself, a run whose folder is away looks for it after each wait.
    bool awaitingFolder = false;
    // Counts Stops: a voice carries the number of the run that started it, so
    // the end of one a Stop cut arms nothing in the run after it.
    uint32_t runNumber = 0;
    // The current run's waits and delayed starts, ended by Stop.
    TimerGroup runWaits;
    // Outlives the slots, which read the volume while they play.
    VoiceLevels levels{VoiceLevels::DefaultCacheFile()};
    // Changed only by the steps above. Destroyed before the window's base:
    // the slots (2, 1, 0) abort their streams before the base drops every
    // callback still pending for the window.
    SchedulerState state;
    // The entries of "PlayOn->", in order.
    std::vector<Output> outputs;
    // The chosen output whose absence the log has told.
    std::optional<std::string> awayOutput;
    bool outputsRetryArmed = false;
    // Last: its thread ends before anything it posts to could go.
    std::unique_ptr<OutputWatch> outputWatch;
};
