#pragma once
// What the start options and the day/night schedule see of the main window:
// its template list and the choice in it, Run/Stop and what the run found,
// and the log.

#include "Event.h"

#include <optional>
#include <string>
#include <vector>

// The template list at one moment, in the list's order: each folder with the
// name the list shows for it, and the folder chosen.
struct TemplateList {
    struct Entry {
        std::string folder;
        std::string name;
    };
    std::vector<Entry> entries;
    std::optional<std::string> chosen;
};

class TemplateView {
public:
    // Who chose a template: a person (the list, the tray, the command line),
    // a person through a later start's --template (for now, never kept), or
    // the day/night schedule.
    enum class Chooser { Person, LaterStart, Schedule };

    virtual TemplateList Templates() const = 0;
    // Makes folder the chosen template, with its catalogue, mode and waits, as
    // a choice in the list does. False, nothing changed, when the list has no
    // such template.
    virtual bool ChooseTemplate(const std::string& folder, Chooser by) = 0;
    // ChooseTemplate that a running program carries out as Stop, the choice
    // and Run: the old template's chains end and the new one's begin.
    virtual bool SwitchTemplate(const std::string& folder, Chooser by) = 0;
    // Started with no folder read (StartScan::Later), and no template chosen yet.
    virtual bool StartScanPending() const = 0;
    // How many templates a person has chosen so far: the schedule keeps a
    // switch for the next run only while nobody chose one after it.
    virtual int PersonChoices() const = 0;

    // The Run/Stop button: running, and a press of it.
    virtual bool IsRunning() const = 0;
    virtual void RunClicked() = 0;
    // The latest Run found no voice in the template, so the run did not begin.
    virtual bool FoundNothingToPlay() const = 0;
    virtual bool AnySlotPlaying() const = 0;

    // Left to itself (started with --run or a schedule), nobody is there to
    // close a box: what would be one goes to the log.
    virtual bool LeftAlone() const = 0;
    virtual void AppendLog(const std::string& message) = 0;

    // Fired when Run is pressed while stopped, before the first voice is drawn.
    Event<> WhenRunStarts;

protected:
    ~TemplateView() = default;
};
