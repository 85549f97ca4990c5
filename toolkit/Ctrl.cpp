#include "Ctrl.h"
#include "TimerQueue.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWidget>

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

Zoom ZoomForFont(double averageCharWidth, double lineHeight)
{
    return {std::max(1.0, averageCharWidth / kReferenceCharWidth),
            std::max(1.0, lineHeight / kReferenceLineHeight)};
}

Zoom CurrentZoom()
{
    auto& zoom = ZoomState();
    if (!zoom) {
        const QFontMetricsF metrics(QApplication::font());
        const QString sample = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
        zoom = ZoomForFont(metrics.horizontalAdvance(sample) / sample.size(), metrics.height());
    }
    return *zoom;
}

void SetZoom(Zoom zoom) { ZoomState() = zoom; }

int Zx(int units) { return static_cast<int>(std::lround(units * CurrentZoom().x)); }
int Zy(int units) { return static_cast<int>(std::lround(units * CurrentZoom().y)); }

const char* t_(const char* text) { return text; }

Ctrl::Ctrl(QWidget* widget) : widget(widget) {}

Ctrl::~Ctrl()
{
    KillTimeCallbacks();
    for (Ctrl* child : children) {
        child->parent = nullptr;
        child->widget->setParent(nullptr);  // the child's own destructor deletes it
    }
    if (parent)
        std::erase(parent->children, this);
    delete widget;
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
    widget->setFocusPolicy(Qt::ClickFocus);
    for (QWidget* part : widget->findChildren<QWidget*>())
        part->setFocusPolicy(Qt::ClickFocus);
    return *this;
}

Ctrl& Ctrl::SetEditable(bool e)
{
    editable = e;
    ApplyEditable(e);
    return *this;
}

void Ctrl::ApplyEditable(bool e) { widget->setEnabled(e); }

Ctrl& Ctrl::LayoutId(const char* id)
{
    layoutId = id;
    widget->setObjectName(QString::fromUtf8(id));
    return *this;
}

void Ctrl::Add(Ctrl& child)
{
    if (child.parent)
        std::erase(child.parent->children, &child);
    child.parent = this;
    children.push_back(&child);
    child.widget->setParent(widget);
    child.widget->show();
    child.widget->raise();  // added later lies above
    child.Place();
}

Rect Ctrl::GetRect() const
{
    const QRect r = widget->geometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

Size Ctrl::GetSize() const { return {widget->width(), widget->height()}; }

void Ctrl::Place()
{
    if (!parent)
        return;
    const QSize area = parent->widget->size();
    const auto span = [](const Pos& pos, int extent, int (*zoom)(int)) {
        const int start = zoom(pos.a);
        const int size = pos.align == Align::Start ? zoom(pos.b) : extent - zoom(pos.b) - start;
        return std::pair{start, std::max(size, 0)};
    };
    const auto [x, cx] = span(hpos, area.width(), Zx);
    const auto [y, cy] = span(vpos, area.height(), Zy);
    widget->setGeometry(x, y, cx, cy);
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

void Ctrl::PostCallback(std::function<void()> callback)
{
    TimerQueue::Instance().Set(this, 0, std::move(callback));
}

void Ctrl::KillTimeCallbacks() { TimerQueue::Instance().KillAll(this); }
