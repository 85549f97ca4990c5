#pragma once
// The base of every control: a control of the window system placed in layout
// units, with the time callbacks and posted callbacks keyed to it.

#include "Event.h"
#include "Geometry.h"

#include <functional>
#include <string>
#include <vector>

// The window system's object behind a control (a Qt widget on Linux, a window
// handle on Windows): opaque here, only the backend looks inside.
struct NativeCtrl;

// Layout units become pixels through a zoom taken from the interface font,
// one factor per direction, never below one pixel per unit.
struct Zoom {
    double x = 1.0;
    double y = 1.0;
};
Zoom ZoomForFont(double averageCharWidth, double lineHeight);
Zoom CurrentZoom();
void SetZoom(Zoom zoom);  // the first call of CurrentZoom measures the font
int Zx(int units);
int Zy(int units);

const char* t_(const char* text);  // no translations are registered

class Ctrl {
public:
    Ctrl(const Ctrl&) = delete;
    Ctrl& operator=(const Ctrl&) = delete;
    virtual ~Ctrl();

    Ctrl& LeftPosZ(int x, int cx);
    Ctrl& TopPosZ(int y, int cy);
    Ctrl& HSizePosZ(int left, int right);
    Ctrl& VSizePosZ(int top, int bottom);

    Ctrl& NoWantFocus();
    bool IsWantFocus() const { return wantFocus; }
    Ctrl& SetEditable(bool editable = true);
    bool IsEditable() const { return editable; }
    Ctrl& LayoutId(const char* id);
    const std::string& GetLayoutId() const { return layoutId; }

    void Add(Ctrl& child);
    Rect GetRect() const;  // pixels, relative to the parent
    Size GetSize() const;

    void SetTimeCallback(int delayMs, std::function<void()> callback);
    void PostCallback(std::function<void()> callback);
    void KillTimeCallbacks();

    NativeCtrl* Native() const { return native; }

    Event<> WhenAction;

protected:
    explicit Ctrl(NativeCtrl* native);
    virtual void ApplyEditable(bool editable);
    // Places the children after the size of this control changed.
    void LayoutChildren();

private:
    enum class Align { Start, Stretch };
    struct Pos {
        Align align = Align::Start;
        int a = 0;  // start offset or leading margin
        int b = 0;  // size or trailing margin
    };
    void Place();

    NativeCtrl* native;
    Ctrl* parent = nullptr;
    std::vector<Ctrl*> children;
    Pos hpos;
    Pos vpos;
    bool wantFocus = true;
    bool editable = true;
    std::string layoutId;
};
