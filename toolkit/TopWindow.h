#pragma once
// A top-level window: title, minimum size, frame options, run until closed.

#include "Ctrl.h"

#include <string>

class TopWindow : public Ctrl {
public:
    TopWindow();
    ~TopWindow() override;

    TopWindow& Title(const std::string& title);
    std::string GetTitle() const;
    TopWindow& Sizeable(bool b = true);
    TopWindow& MinimizeBox(bool b = true);
    TopWindow& MaximizeBox(bool b = true);
    bool IsSizeable() const { return sizeable; }
    bool HasMinimizeBox() const { return minimizeBox; }
    bool HasMaximizeBox() const { return maximizeBox; }

    void SetMinSize(Size size);
    Size GetMinSize() const { return minSize; }
    void SetSize(Size size);  // clamped to the minimum size

    // The window's place on the screen and its size, as the window system
    // reports them (its normal place while minimized or maximized). A place
    // on no screen keeps the position the system gives and takes the size.
    Rect GetPlacement() const;
    void SetPlacement(const Rect& placement);
    // Fired when the window is moved or resized.
    Event<> WhenPlaced;

    // How Run first shows the window: hidden leaves it to the tray icon.
    enum class Start { Shown, Minimized, Hidden };
    // Opens the window and processes events until it is closed. Hiding it
    // meanwhile does not end the run; closing it does.
    void Run(Start start = Start::Shown);
    void Open();
    void Close();
    // Shown on the screen: visible and not minimized.
    bool IsShown() const;
    // Out of sight without closing (the tray brings it back), and back:
    // restored if minimized, raised and activated.
    void Hide();
    void Show();
    // Fired when IsShown changes, whoever changed it: the program, or the
    // window manager minimizing or restoring the window.
    Event<> WhenShownChanged;

private:
    class Frame;
    void ApplyFlags();
    void Resized();
    // Fires WhenShownChanged when IsShown differs from what it said last.
    void ShownMayHaveChanged();

    Frame* frame;
    Size minSize;
    bool sizeable = false;
    bool minimizeBox = false;
    bool maximizeBox = false;
    bool wasShown = false;
};
