#include "LogViewAccessible.h"

#include "LogView.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QScrollBar>

#include <algorithm>
#include <climits>

namespace {

class LogViewAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit LogViewAccessible(LogView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        // The whole log as the value, as Qt gives it for its own editors.
        if (t == QAccessible::Value)
            return View().TextBetween(0, View().CharacterCount());
        return QAccessibleWidget::text(t);
    }

    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        if (index == 0)
            View().SelectionOffsets(start, end);
    }
    int selectionCount() const override
    {
        int start = 0, end = 0;
        View().SelectionOffsets(&start, &end);
        return start == end ? 0 : 1;
    }
    void addSelection(int start, int end) override { View().SelectOffsets(start, end); }
    void removeSelection(int index) override
    {
        if (index == 0)
            View().SelectOffsets(0, 0);
    }
    void setSelection(int index, int start, int end) override
    {
        if (index == 0)
            View().SelectOffsets(start, end);
    }

    // The view has no caret; the end of the selection stands in for it.
    int cursorPosition() const override
    {
        int start = 0, end = 0;
        View().SelectionOffsets(&start, &end);
        return end;
    }
    void setCursorPosition(int position) override { View().SelectOffsets(position, position); }

    QString text(int start, int end) const override { return View().TextBetween(start, end); }
    int characterCount() const override { return View().CharacterCount(); }

    // Lines are found from the view's own line list, not from the whole text,
    // so reading the newest line of a long log costs one line.
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAtOffset(offset, type, start, end);
        const QString line = View().LineAt(offset, start, end);
        // A line's line feed belongs to it, as in Qt's own editors.
        if (*end < View().CharacterCount()) {
            ++*end;
            return line + QLatin1Char('\n');
        }
        return line;
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textBeforeOffset(offset, type, start, end);
        int lineStart = 0, lineEnd = 0;
        View().LineAt(offset, &lineStart, &lineEnd);
        if (lineStart == 0) {
            *start = *end = -1;
            return {};
        }
        return textAtOffset(lineStart - 1, type, start, end);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start, int* end) const override
    {
        if (type != QAccessible::LineBoundary)
            return QAccessibleTextInterface::textAfterOffset(offset, type, start, end);
        int lineStart = 0, lineEnd = 0;
        View().LineAt(offset, &lineStart, &lineEnd);
        if (lineEnd >= View().CharacterCount()) {
            *start = *end = -1;
            return {};
        }
        return textAtOffset(lineEnd + 1, type, start, end);
    }

    QRect characterRect(int offset) const override
    {
        const QRect r = View().CharacterRect(offset);
        return QRect(View().viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        return View().OffsetAt(View().viewport()->mapFromGlobal(point));
    }
    void scrollToSubstring(int start, int) override { View().ScrollToOffset(start); }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = *end = std::clamp(offset, 0, View().CharacterCount());
        return {};
    }

private:
    LogView& View() const { return *static_cast<LogView*>(widget()); }
};

// The view has no meta-object of its own, so Qt asks under its base's class
// name; factories installed later are asked first.
QAccessibleInterface* LogViewFactory(const QString&, QObject* object)
{
    if (auto* view = dynamic_cast<LogView*>(object))
        return new LogViewAccessible(view);
    return nullptr;
}

}  // namespace

void InstallLogViewAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(LogViewFactory);
        return true;
    }();
    (void)installed;
}

void AnnounceAppended(LogView& view, int position, const QString& text)
{
    // Qt drops the event at once when no screen reader listens.
    if (text.isEmpty())
        return;
    QAccessibleTextInsertEvent event(&view, position, text);
    QAccessible::updateAccessibility(&event);
}
