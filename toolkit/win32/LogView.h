#pragma once
// A read-only view of a log that only grows, as a window of its own drawn
// over the shared LogModel. Every line is one row of the same height, so only
// the rows in sight are drawn and the log's text lives once, in the model's
// LogLines: a log of a million lines scrolls, selects and appends as cheaply
// as one of ten.

#include "LogModel.h"
#include "LogViewRules.h"
#include "Win32.h"

#include <cstddef>
#include <string>
#include <string_view>

class LogView {
public:
    // The window owns its LogView: it goes when the window is destroyed.
    static HWND Create();
    static LogView* Of(HWND window);

    void Append(std::string_view utf8);
    const LogModel& Model() const { return model; }

    // Keeps the newest line in sight, also when the view is laid out again
    // later (a scroll bar that appears takes room from it), until the user
    // scrolls away.
    void ScrollToEnd();
    int ScrollPos() const { return model.Top(); }
    int ScrollMax() const { return model.ScrollMax(); }
    void SetScrollPos(int pos);

private:
    // Lines a notch of the mouse wheel moves.
    static constexpr int kWheelLines = 3;

    using Place = LogModel::Place;

    explicit LogView(HWND window);
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);

    std::wstring LineText(size_t i) const;
    int LineCount() const;
    int RowsInSight() const;
    void MeasureRows();
    void MeasureFrom(size_t line);
    void UpdateScrollBars();
    struct Bar {
        int max = -1;
        int page = 0;
        int pos = 0;
        bool operator==(const Bar&) const = default;
    };
    void SetBar(int bar, Bar wanted);
    // A scroll the user asked for: leaves the end when it moves away from it.
    void UserScroll(int row, int x);
    void Scroll(int bar, WORD request);
    void Paint();
    Place PlaceAt(POINT point) const;
    void SetSelection(Place from, Place to);
    void SelectAll();
    void Copy() const;
    // The whole log as an edit control gives it (lines end in CR LF), for
    // whoever asks the window for its text: screen readers, test tools.
    std::wstring WindowText() const;

    HWND window;
    HFONT font;  // the one rows and widths were measured in
    LogModel model;
    int rowHeight = 1;
    logview::WidestLine widest;
    int left = 0;    // pixels scrolled to the right
    Bar vertical;
    Bar horizontal;
    bool updatingBars = false;
    bool selecting = false;
};
