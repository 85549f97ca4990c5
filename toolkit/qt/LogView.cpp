#include "LogView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <climits>
#include <string>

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

    int ColumnAt(qreal x) const { return line.xToCursor(x); }
    QTextLayout layout;

private:
    QTextLine line;
};

} // namespace

LogView::LogView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
    // Scrolled to the end or away from it by the user: follow new lines or stay.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (!updatingBars)
            atEnd = value == verticalScrollBar()->maximum();
    });
    MeasureFrom(0);
}

void LogView::Append(std::string_view utf8)
{
    const size_t open = lines.LineCount() - 1;
    lines.Append(utf8);
    MeasureFrom(open);
    UpdateScrollBars();
    viewport()->update();
}

QString LogView::LineText(size_t i) const
{
    const std::string_view line = lines.Line(i);
    return QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size()));
}

int LogView::RowHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

int LogView::RowsInSight() const
{
    return std::max(1, (viewport()->height() - 2 * kMargin) / RowHeight());
}

void LogView::MeasureFrom(size_t line)
{
    const QFontMetrics metrics = fontMetrics();
    for (size_t i = line; i < lines.LineCount(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(LineText(i)));
}

void LogView::UpdateScrollBars()
{
    if (updatingBars)
        return;
    updatingBars = true;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // A bar that comes or goes changes the room the other one measures.
    for (int pass = 0; pass < 3; ++pass) {
        const QSize room = viewport()->size();
        h->setRange(0, std::max(0, widest + 2 * kMargin - room.width()));
        h->setPageStep(room.width());
        const int rows = RowsInSight();
        const auto count = static_cast<int>(std::min<size_t>(lines.LineCount(), INT_MAX));
        v->setRange(0, std::max(0, count - rows));
        v->setPageStep(rows);
        if (viewport()->size() == room)
            break;
    }
    if (atEnd)
        v->setValue(v->maximum());
    updatingBars = false;
}

void LogView::ScrollToEnd()
{
    atEnd = true;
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
        widest = 0;
        MeasureFrom(0);
        UpdateScrollBars();
    }
}

void LogView::scrollContentsBy(int, int) { viewport()->update(); }

void LogView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const Place from = std::min(anchor, cursor);
    const Place to = std::max(anchor, cursor);
    QTextLayout::FormatRange selected;
    selected.format.setBackground(palette().brush(QPalette::Highlight));
    selected.format.setForeground(palette().brush(QPalette::HighlightedText));

    const int row = RowHeight();
    const int x = kMargin - horizontalScrollBar()->value();
    const auto first = static_cast<size_t>(verticalScrollBar()->value());
    const size_t end = std::min(lines.LineCount(), first + viewport()->height() / row + 2);
    const int ascent = fontMetrics().ascent();
    for (size_t i = first; i < end; ++i) {
        const int y = kMargin + static_cast<int>(i - first) * row;
        const QString text = LineText(i);
        if (from == to || i < from.line || i > to.line) {
            painter.drawText(x, y + ascent, text);
            continue;
        }
        SingleLine line(text, font());
        selected.start = i == from.line ? from.column : 0;
        selected.length = (i == to.line ? to.column : text.size()) - selected.start;
        line.layout.draw(&painter, QPointF(x, y), {selected});
        // A selection that runs on past the end of the line takes its line feed.
        if (i < to.line) {
            const int feedX = x + fontMetrics().horizontalAdvance(text);
            painter.fillRect(feedX, y, fontMetrics().horizontalAdvance(QLatin1Char(' ')), row,
                             selected.format.background());
        }
    }
}

LogView::Place LogView::PlaceAt(QPoint point) const
{
    const int row = (point.y() - kMargin) >= 0 ? (point.y() - kMargin) / RowHeight()
                                               : (point.y() - kMargin) / RowHeight() - 1;
    const long long line = verticalScrollBar()->value() + static_cast<long long>(row);
    const auto last = static_cast<long long>(lines.LineCount()) - 1;
    if (line < 0)
        return {0, 0};
    if (line > last)
        return {static_cast<size_t>(last), static_cast<int>(LineText(static_cast<size_t>(last)).size())};
    const SingleLine laid(LineText(static_cast<size_t>(line)), font());
    return {static_cast<size_t>(line),
            laid.ColumnAt(point.x() - kMargin + horizontalScrollBar()->value())};
}

void LogView::SetSelection(Place from, Place to)
{
    anchor = from;
    cursor = to;
    viewport()->update();
}

void LogView::SelectAll()
{
    const size_t last = lines.LineCount() - 1;
    SetSelection({0, 0}, {last, static_cast<int>(LineText(last).size())});
    ShareSelection();
}

QString LogView::SelectedText() const
{
    const Place from = std::min(anchor, cursor);
    const Place to = std::max(anchor, cursor);
    if (from == to)
        return {};
    if (from.line == to.line)
        return LineText(from.line).mid(from.column, to.column - from.column);
    // Whole lines in between go over as bytes, converted once.
    std::string middle;
    for (size_t i = from.line + 1; i < to.line; ++i) {
        middle += lines.Line(i);
        middle += '\n';
    }
    return LineText(from.line).mid(from.column) + QLatin1Char('\n') +
           QString::fromUtf8(middle.data(), static_cast<qsizetype>(middle.size())) +
           LineText(to.line).left(to.column);
}

void LogView::Copy() const
{
    const QString text = SelectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text);
}

// The X11 primary selection, pasted with the middle button elsewhere.
void LogView::ShareSelection() const
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    const QString text = SelectedText();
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
        v->triggerAction(QAbstractSlider::SliderToMinimum);
    } else if (event == QKeySequence::MoveToEndOfDocument || event->key() == Qt::Key_End) {
        v->triggerAction(QAbstractSlider::SliderToMaximum);
    } else {
        // Arrows and page keys scroll; the log takes no typing.
        QAbstractScrollArea::keyPressEvent(event);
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
    const Place place = PlaceAt(event->position().toPoint());
    SetSelection(event->modifiers() & Qt::ShiftModifier ? anchor : place, place);
    selecting = true;
}

void LogView::mouseMoveEvent(QMouseEvent* event)
{
    if (!selecting)
        return;
    const QPoint point = event->position().toPoint();
    // Dragged past the top or bottom edge: bring the next line into sight.
    if (point.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (point.y() > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    SetSelection(anchor, PlaceAt(point));
}

void LogView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !selecting)
        return;
    selecting = false;
    ShareSelection();
}

void LogView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Place place = PlaceAt(event->position().toPoint());
    const QString text = LineText(place.line);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text);
    words.setPosition(place.column);
    const qsizetype start = words.isAtBoundary() ? place.column : words.toPreviousBoundary();
    words.setPosition(place.column);
    const qsizetype end = words.toNextBoundary();
    SetSelection({place.line, static_cast<int>(std::max<qsizetype>(start, 0))},
                 {place.line, static_cast<int>(end < 0 ? text.size() : end)});
    ShareSelection();
}

void LogView::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* copy = menu.addAction(QStringLiteral("&Copy"), QKeySequence::Copy, [this] { Copy(); });
    copy->setEnabled(anchor != cursor);
    menu.addSeparator();
    menu.addAction(QStringLiteral("Select All"), QKeySequence::SelectAll, [this] { SelectAll(); });
    menu.exec(event->globalPos());
}
