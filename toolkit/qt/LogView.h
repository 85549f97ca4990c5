#pragma once
// A read-only view of a log that only grows, drawn by Qt over the shared
// LogModel. Every line is one row of the same height, so only the rows in
// sight are laid out and painted: a log of a million lines scrolls, selects
// and appends as cheaply as one of ten.

#include "LogModel.h"
#include "LogViewRules.h"

#include <QAbstractScrollArea>
#include <QString>

#include <cstddef>
#include <string_view>

class LogView final : public QAbstractScrollArea {
public:
    explicit LogView(QWidget* parent = nullptr);

    void Append(std::string_view utf8);
    const LogModel& Model() const { return model; }

    // Keeps the newest line in sight, also when the view is laid out again
    // later (a scroll bar that appears takes room from it), until the user
    // scrolls away.
    void ScrollToEnd();

    void SelectAll();
    QString SelectedText() const;
    void Copy() const;

    // The text as a screen reader counts it: UTF-16 offsets, line feeds
    // included (LogViewAccessible.cpp).
    int CharacterCount() const { return model.CharacterCount(); }
    QString TextBetween(int start, int end) const;
    // The line holding the offset, and the offsets where it starts and ends
    // (its line feed not included).
    QString LineAt(int offset, int* start, int* end) const;
    void SelectionOffsets(int* start, int* end) const;
    void SelectOffsets(int start, int end);
    QRect CharacterRect(int offset) const;  // in the viewport's coordinates
    int OffsetAt(QPoint viewportPoint) const;
    void ScrollToOffset(int offset);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    using Place = LogModel::Place;

    QString LineText(size_t i) const;
    int RowHeight() const;
    int RowsInSight() const;
    Place PlaceAt(QPoint point) const;
    void MeasureFrom(size_t line);
    void UpdateScrollBars();
    void SetSelection(Place from, Place to);
    void ShareSelection() const;

    LogModel model;
    logview::WidestLine widest;
    bool updatingBars = false;
    bool selecting = false;
};
