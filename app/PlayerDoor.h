#pragma once
// The one way into the player from outside its window: a later start's
// request, the media controls, the tray's commands and the day/night
// schedule's switch all come through here. While a box stands its own loop
// runs below us, so nothing that may open another box is carried out then:
// it is held, folded into what is held already, and carried out once the
// last box has closed.

#include "Instance.h"
#include "PlayerView.h"
#include "Prompt.h"

#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class PlayerDoor {
public:
    explicit PlayerDoor(PlayerView view, std::function<std::time_t()> now = [] { return std::time(nullptr); });
    ~PlayerDoor();
    PlayerDoor(const PlayerDoor&) = delete;
    PlayerDoor& operator=(const PlayerDoor&) = delete;

    // Who asks: a later start (its template is not kept as a lasting choice),
    // or a person at the tray or the media keys.
    enum class From { LaterStart, Person };

    // Carries the request out and says what it did; while a box stands,
    // holds it and says so at once. Status and a bare Show only read or raise,
    // and are carried out even then.
    Answer Enter(const Request& request, From from);
    // A later start's request, answered through reply once carried out, or
    // at once when a box opens meanwhile: its asker waits for no person.
    using Reply = std::function<void(const Answer&)>;
    void Ask(const Request& request, Reply reply);
    // The schedule's switch: now, or once the box has closed; a later switch
    // replaces one held.
    void EnterSwitch(std::function<void()> step);

    // What the outside may read and set at any moment (GUI thread).
    bool IsRunning() const { return view.isRunning(); }
    std::string TemplateFolder() const { return view.templateFolder(); }
    // The path of the voice that started last, empty before the first.
    std::string LastVoice() const { return view.lastVoice(); }
    double Volume() const { return view.volume(); }
    void SetVolume(double volume) { view.setVolume(volume); }
    void Raise() { view.raise(); }
    Event<>& WhenChanged() { return view.whenChanged; }
    // Any thread: runs the callable on the GUI thread, unless the door is gone by then.
    void Post(std::function<void()> callback);

    // What is held while a box stands: one request, everything asked folded into it.
    std::optional<Request> Held() const { return held; }

    // Two requests as one: the later template wins, and the commands compose
    // (a toggle twice is none, anything then run is run).
    static Request Fold(const Request& earlier, const Request& later);

private:
    Answer Carry(const Request& request, TemplateView::Chooser by);
    Answer StatusText() const;
    void CarryHeld();
    void BoxesStanding(bool standing);

    PlayerView view;
    std::function<std::time_t()> now;
    std::optional<Request> held;
    TemplateView::Chooser heldBy = TemplateView::Chooser::Person;
    std::function<void()> heldSwitch;
    // Whether the switch came after the request's last part: then it goes last.
    bool switchLast = false;
    BoxWatch previousWatch;
    // The reply of the later start whose request is being carried out.
    std::shared_ptr<Reply> answering;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    Event<>::Key changed = 0;
    std::string stampedVoice;
    std::time_t stampedAt = 0;
    bool wasRunning = false;
};
