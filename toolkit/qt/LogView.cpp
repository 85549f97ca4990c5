/*
 * Shows a growing log as a read-only, selectable and scrollable text. The model holds the lines,
 * the selection and the top line; this widget measures and paints them and turns input into calls
 * on the model. Scroll bars and model keep in step both ways: a moved bar reaches the model
 * through valueChanged, and UpdateScrollBars writes the model's state into the bars, with
 * updatingBars keeping the two from chasing each other. Positions are a Place (line and column)
 * for the mouse and a flat character offset for the Offset methods, converted by the model.
 */
#include "LogView.h"
#include "LogViewAccessible.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <string>

using logview::kMargin;

namespace {

// One line laid out on its own, never wrapped: for hit tests and selections.
class SingleLine {
public:
    SingleLine(const QString& text, const QFont& font) : layout(text, font)
    {
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        line = layout.createLine();
        line.setPosition({0, 0});
        layout.endLayout();
    }

    // Gives the nearest gap between characters, so a point on the right half of a letter yields
    // the column after it.
    int ColumnAt(qreal x) const { return line.xToCursor(x); }
    QTextLayout layout;

private:
    QTextLine line;
};

QString ToQString(const std::u16string& text)
{
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

} // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
    // Scrolled to the end or away from it by the user: follow new lines or stay.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        // While the bars are being fitted, a new range may clamp the value and emit this signal;
        // that is no scrolling by the user and must not reach the model.
        if (!updatingBars)
            model.ScrollTo(value);
    });
    MeasureFrom(0);
    InstallLogViewAccessibility();
}

void LogView::Append(std::string_view utf8)
{
    // Appended text may continue the last line, so measuring starts there again: with 10 lines, at
    // index 9.
    const size_t open = model.Lines().LineCount() - 1;
    // Taken before the append, since it is the offset at which the new text begins.
    const int at = model.CharacterCount();
    model.Append(utf8);
    MeasureFrom(open);
    UpdateScrollBars();
    viewport()->update();
    AnnounceAppended(*this, at, QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

QString LogView::LineText(size_t i) const { return ToQString(model.LineText(i)); }

// At least 1, because paintEvent and CharacterRect divide by it.
int LogView::RowHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int LogView::RowsInSight() const
{
    return logview::RowsInSight(viewport()->height(), RowHeight());
}

void LogView::MeasureFrom(size_t line)
{
    const QFontMetrics metrics = fontMetrics();
    widest.MeasureFrom(model, line, [&](size_t i) { return metrics.horizontalAdvance(LineText(i)); });
}

void LogView::UpdateScrollBars()
{
    // A changed range can show or hide a bar, which resizes the viewport and calls resizeEvent,
    // and so this method, in the middle of the fit.
    if (updatingBars)
        return;
    updatingBars = true;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // A function, not a value: a bar that comes or goes changes the viewport, so its size has to
    // be read afresh.
    const auto room = [this] { return logview::Room{viewport()->width(), viewport()->height()}; };
    logview::FitScrollBars(model, RowHeight(), room, [&](logview::Room now) {
        // The range is what does not fit: text 500 wide in a viewport of 300 gives 0 to 200, in
        // one of 600 just 0.
        h->setRange(0, std::max(0, widest.Extent() - now.width));
        h->setPageStep(now.width);
        v->setRange(0, model.ScrollMax());
        v->setPageStep(model.RowsInSight());
    });
    // Set after the range, which would otherwise clamp a new, larger value to the old maximum.
    v->setValue(model.Top());
    updatingBars = false;
}

void LogView::ScrollToEnd()
{
    model.ScrollToEnd();
    UpdateScrollBars();
}

void LogView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollBars();
}

void LogView::changeEvent(QEvent* event)
{
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The known widths belong to the old font, so every line is measured anew.
        widest.Forget();
        MeasureFrom(0);
        UpdateScrollBars();
    }
}

// The offsets are in bar units, and the vertical bar counts lines, so the view is repainted
// instead of shifted by pixels.
void LogView::scrollContentsBy(int, int) { viewport()->update(); }

void LogView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    QTextLayout::FormatRange selected;
    selected.format.setBackground(palette().brush(QPalette::Highlight));
    selected.format.setForeground(palette().brush(QPalette::HighlightedText));

    const int row = RowHeight();
    const int x = kMargin - horizontalScrollBar()->value();
    const auto first = static_cast<size_t>(model.Top());
    // The division drops a partly visible row, so two more are drawn: height 100 with rows of 16
    // gives 6 + 2.
    const size_t end = std::min(model.Lines().LineCount(), first + viewport()->height() / row + 2);
    const int ascent = fontMetrics().ascent();
    for (size_t i = first; i < end; ++i) {
        const int y = kMargin + static_cast<int>(i - first) * row;
        const QString text = LineText(i);
        const auto marks = logview::SelectionOn(model, i);
        if (!marks) {
            // drawText takes the baseline, hence the ascent; the layout below is drawn from its
            // top left corner.
            painter.drawText(x, y + ascent, text);
            continue;
        }
        SingleLine line(text, font());
        selected.start = marks->start;
        selected.length = marks->end - marks->start;
        line.layout.draw(&painter, QPointF(x, y), {selected});
        // A selected line feed shows as a block one space wide after the text, which makes a
        // selected empty line visible.
        if (marks->lineFeed) {
            const int feedX = x + fontMetrics().horizontalAdvance(text);
            painter.fillRect(feedX, y, fontMetrics().horizontalAdvance(QLatin1Char(' ')), row,
                             selected.format.background());
        }
    }
}

LogView::Place LogView::PlaceAt(QPoint point) const
{
    // Undoes the shift paintEvent applies, giving the distance from the start of the line's text.
    const int x = point.x() - kMargin + horizontalScrollBar()->value();
    // The model picks the line from the height and asks back for the column, so only that one line
    // is laid out.
    return model.PlaceAt(point.y(), kMargin, RowHeight(),
                         [&](size_t line) { return SingleLine(LineText(line), font()).ColumnAt(x); });
}

void LogView::SetSelection(Place from, Place to)
{
    model.Select(from, to);
    viewport()->update();
}

QString LogView::TextBetween(int start, int end) const { return ToQString(model.TextBetween(start, end)); }

QString LogView::LineAt(int offset, int* start, int* end) const { return ToQString(model.LineAt(offset, start, end)); }

void LogView::SelectionOffsets(int* start, int* end) const
{
    *start = model.OffsetOf(model.SelectionStart());
    *end = model.OffsetOf(model.SelectionEnd());
}

void LogView::SelectOffsets(int start, int end)
{
    SetSelection(model.PlaceOf(start), model.PlaceOf(end));
    ShareSelection();
}

QRect LogView::CharacterRect(int offset) const
{
    const Place place = model.PlaceOf(offset);
    const QString text = LineText(place.line);
    const QFontMetrics metrics = fontMetrics();
    const int x = kMargin - horizontalScrollBar()->value() + metrics.horizontalAdvance(text.left(place.column));
    const long long row = static_cast<long long>(place.line) - verticalScrollBar()->value();
    // Line numbers may exceed what int pixels hold, so the row is limited before it is multiplied.
    // Every line above the view ends up one row above it.
    const int y = kMargin + static_cast<int>(std::clamp<long long>(row, -1, INT_MAX / RowHeight() - 1)) * RowHeight();
    // At the end of a line there is no character to measure, and the rectangle has no width.
    const int width = place.column < text.size() ? metrics.horizontalAdvance(text.at(place.column)) : 0;
    return {x, y, width, RowHeight()};
}

int LogView::OffsetAt(QPoint viewportPoint) const { return model.OffsetOf(PlaceAt(viewportPoint)); }

void LogView::ScrollToOffset(int offset)
{
    const Place place = model.PlaceOf(offset);
    QScrollBar* v = verticalScrollBar();
    const auto line = static_cast<int>(std::min<size_t>(place.line, INT_MAX));
    if (line < v->value() || line >= v->value() + RowsInSight())
        v->setValue(line);
}

void LogView::SelectAll()
{
    model.SelectAll();
    viewport()->update();
    ShareSelection();
}

QString LogView::SelectedText() const { return ToQString(model.SelectedText()); }

void LogView::Copy() const
{
    const QString text = SelectedText();
    // Copying without a selection keeps what the clipboard holds.
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

// The X11 primary selection, pasted with the middle button elsewhere.
void LogView::ShareSelection() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = SelectedText();
    // Systems without a primary selection are left out here, and an empty selection does not wipe
    // the one shared before.
    if (clipboard->supportsSelection() && !text.isEmpty())
        clipboard->setText(text, QClipboard::Selection);
}

void LogView::keyPressEvent(QKeyEvent* event)
{
    QScrollBar* v = verticalScrollBar();
    if (event == QKeySequence::Copy) {
        Copy();
    } else if (event == QKeySequence::SelectAll) {
        SelectAll();
    } else if (event == QKeySequence::MoveToStartOfDocument || event->key() == Qt::Key_Home) {
        // Moving the bar is enough: valueChanged passes the new position to the model.
        v->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event == QKeySequence::MoveToEndOfDocument || event->key() == Qt::Key_End) {
        v->triggerAction(QAbstractSlider::SliderToMaximum);
    } else {
        // Arrows and page keys scroll; the log takes no typing.
        QAbstractScrollArea::keyPressEvent(event);
        // The base class has accepted or ignored the event itself, so the accept below must not
        // override it.
        return;
    }
    event->accept();
}

void LogView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    model.Press(PlaceAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
    viewport()->update();
    // Moves and the release count only while this is set, that is, after a left press.
    selecting = true;
}

void LogView::mouseMoveEvent(QMouseEvent* event)
{
    if (!selecting)
        return;
    const QPoint point = event->position().toPoint();
    // Scrolls before PlaceAt is asked, so that the selection reaches the line now under the
    // pointer.
    if (logview::ScrollForDrag(model, point.y(), viewport()->height()))
        UpdateScrollBars();
    model.DragTo(PlaceAt(point));
    viewport()->update();
}

void LogView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !selecting)
        return;
    // The selection is shared once, when the drag ends, not on every move.
    selecting = false;
    ShareSelection();
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so selecting stays false: moving the mouse
    // before the release keeps the word selected, and the release does not share it, which is why
    // that happens here.
    if (event->button() != Qt::LeftButton)
        return;
    const Place place = PlaceAt(event->position().toPoint());
    const auto [start, end] = logview::WordAt(model.LineText(place.line), place.column);
    SetSelection({place.line, start}, {place.line, end});
    ShareSelection();
}

void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("&Copy"), QKeySequence::Copy, [this] { Copy(); });
    copy->setEnabled(model.HasSelection());
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select All"), QKeySequence::SelectAll, [this] { SelectAll(); });
    // exec returns only after the menu has closed, so the menu can live on the stack.
    menu.exec(event->globalPos());
}
