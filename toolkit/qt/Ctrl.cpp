/*
 * Carries out the toolkit's basic control operations on Qt widgets. A NativeCtrl pointer stands
 * for a QWidget, and ToWidget turns it back. Rectangles have exclusive right and bottom edges on
 * the toolkit's side, which SetRect and GetRect convert to and from Qt's position and size.
 */
#include "Native.h"
#include "QtCtrl.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QWidget>

namespace native {

FontMetrics InterfaceFont()
{
    const QFontMetricsF metrics(QApplication::font());
    const QString sample = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // The mean advance of the 52 sample letters, kept as a fraction.
    return {metrics.horizontalAdvance(sample) / sample.size(), metrics.height()};
}

void Destroy(NativeCtrl* ctrl) { delete ToWidget(ctrl); }

void Attach(NativeCtrl* parent, NativeCtrl* child)
{
    QWidget* widget = ToWidget(child);
    widget->setParent(ToWidget(parent));
    // setParent hides a widget, so it must be shown again; raise then puts it above its earlier
    // siblings.
    widget->show();
    widget->raise();
}

// Without a parent the widget is no longer deleted along with one; Destroy has to do it.
void Detach(NativeCtrl* child) { ToWidget(child)->setParent(nullptr); }

void SetRect(NativeCtrl* ctrl, const Rect& rect)
{
    ToWidget(ctrl)->setGeometry(rect.left, rect.top, rect.Width(), rect.Height());
}

Rect GetRect(const NativeCtrl* ctrl)
{
    const QRect r = ToWidget(ctrl)->geometry();
    // QRect::right() is left + width - 1, so the edges are computed: left 10 and width 5 give 15,
    // not 14.
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

Size ClientSize(const NativeCtrl* ctrl)
{
    const QWidget* widget = ToWidget(ctrl);
    return {widget->width(), widget->height()};
}

void SetWantFocus(NativeCtrl* ctrl, bool wantFocus)
{
    // Without wantFocus the Tab key skips the control, but a click still focuses it.
    const Qt::FocusPolicy policy = wantFocus ? Qt::StrongFocus : Qt::ClickFocus;
    QWidget* widget = ToWidget(ctrl);
    widget->setFocusPolicy(policy);
    // Reaches the parts that exist now, such as a Switch's buttons; one added later keeps its own
    // policy.
    for (QWidget* part : widget->findChildren<QWidget*>())
        part->setFocusPolicy(policy);
}

void SetEnabled(NativeCtrl* ctrl, bool enabled) { ToWidget(ctrl)->setEnabled(enabled); }

void SetName(NativeCtrl* ctrl, const char* id) { ToWidget(ctrl)->setObjectName(QString::fromUtf8(id)); }

} // namespace native
