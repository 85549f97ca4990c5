/*
 * Keeps the tree of controls and turns their layout units into pixels. Each control remembers a
 * horizontal and a vertical position in units; Place converts them with the shared zoom and the
 * parent's current client size, so it runs again when a position is set, when the control is added
 * and when the parent lays out its children. Parent and child hold plain pointers to each other,
 * which Add and the destructor keep in step. Time callbacks go to the shared timer queue under the
 * control's address.
 */
#include "Ctrl.h"
#include "Native.h"
#include "TimerQueue.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The metrics of the font the layouts were drawn for: at these the zoom is 1.
constexpr double kReferenceCharWidth = 6.0;
constexpr double kReferenceLineHeight = 13.0;

std::optional<Zoom>& ZoomState()
{
    static std::optional<Zoom> zoom;
    return zoom;
}

} // namespace

// A font 9 wide and 13 high gives 1.5 across and 1 down; a font smaller than the reference stays
// at 1.
Zoom ZoomForFont(double averageCharWidth, double lineHeight)
{
    return {std::max(1.0, averageCharWidth / kReferenceCharWidth),
            std::max(1.0, lineHeight / kReferenceLineHeight)};
}

Zoom CurrentZoom()
{
    auto& zoom = ZoomState();
    if (!zoom) {
        const native::FontMetrics font = native::InterfaceFont();
        zoom = ZoomForFont(font.averageCharWidth, font.lineHeight);
    }
    return *zoom;
}

// Controls already placed keep their pixels until they are placed again.
void SetZoom(Zoom zoom) { ZoomState() = zoom; }

int Zx(int units) { return static_cast<int>(std::lround(units * CurrentZoom().x)); }
int Zy(int units) { return static_cast<int>(std::lround(units * CurrentZoom().y)); }

const char* t_(const char* text) { return text; }

Ctrl::Ctrl(NativeCtrl* native) : native(native) {}

Ctrl::~Ctrl()
{
    // Comes first, so that no callback keyed to this address is left to run on a destroyed
    // control.
    KillTimeCallbacks();
    for (Ctrl* child : children) {
        child->parent = nullptr;
        native::Detach(child->native);  // the child's own destructor destroys it
    }
    // Without this the parent's next layout would place a control that no longer exists.
    if (parent)
        std::erase(parent->children, this);
    native::Destroy(native);
}

Ctrl& Ctrl::LeftPosZ(int x, int cx)
{
    hpos = {Align::Start, x, cx};
    Place();
    return *this;
}

Ctrl& Ctrl::TopPosZ(int y, int cy)
{
    vpos = {Align::Start, y, cy};
    Place();
    return *this;
}

Ctrl& Ctrl::HSizePosZ(int left, int right)
{
    hpos = {Align::Stretch, left, right};
    Place();
    return *this;
}

Ctrl& Ctrl::VSizePosZ(int top, int bottom)
{
    vpos = {Align::Stretch, top, bottom};
    Place();
    return *this;
}

Ctrl& Ctrl::NoWantFocus()
{
    // Skipped by Tab and never focused on its own; a click still focuses it.
    wantFocus = false;
    native::SetWantFocus(native, false);
    return *this;
}

Ctrl& Ctrl::SetEditable(bool e)
{
    editable = e;
    ApplyEditable(e);
    return *this;
}

void Ctrl::ApplyEditable(bool e) { native::SetEnabled(native, e); }

Ctrl& Ctrl::LayoutId(const char* id)
{
    layoutId = id;
    native::SetName(native, id);
    return *this;
}

void Ctrl::Add(Ctrl& child)
{
    // Keeps a child in one list only; adding it again to the same parent moves it to the end.
    if (child.parent)
        std::erase(child.parent->children, &child);
    child.parent = this;
    children.push_back(&child);
    native::Attach(native, child.native);  // added later lies above
    child.Place();
}

Rect Ctrl::GetRect() const { return native::GetRect(native); }

Size Ctrl::GetSize() const { return native::ClientSize(native); }

// A control without a parent has no area to measure against, so its position just waits in hpos
// and vpos until Add.
void Ctrl::Place()
{
    if (!parent)
        return;
    const Size area = native::ClientSize(parent->native);
    const auto span = [](const Pos& pos, int extent, int (*zoom)(int)) {
        const int start = zoom(pos.a);
        // For Stretch, b is the trailing margin: at zoom 1, margins 10 and 20 in a parent 200 wide
        // leave 170. Margins wider than the parent give size 0, not a negative one.
        const int size = pos.align == Align::Start ? zoom(pos.b) : extent - zoom(pos.b) - start;
        return std::pair{start, std::max(size, 0)};
    };
    const auto [x, cx] = span(hpos, area.cx, Zx);
    const auto [y, cy] = span(vpos, area.cy, Zy);
    native::SetRect(native, {x, y, x + cx, y + cy});
}

void Ctrl::LayoutChildren()
{
    for (Ctrl* child : children)
        child->Place();
}

void Ctrl::SetTimeCallback(int delayMs, std::function<void()> callback)
{
    TimerQueue::Instance().Set(this, delayMs, std::move(callback));
}

// Shares the queue and the key with the timed callbacks, so KillTimeCallbacks drops posted ones
// too.
void Ctrl::PostCallback(std::function<void()> callback)
{
    TimerQueue::Instance().Set(this, 0, std::move(callback));
}

void Ctrl::KillTimeCallbacks() { TimerQueue::Instance().KillAll(this); }
