#pragma once
// A read-only view of a log that only grows. Every line is one row of the
// same height, so only the rows in sight are laid out and painted: a log of
// a million lines scrolls, selects and appends as cheaply as one of ten.

#include "LogLines.h"

#include <QAbstractScrollArea>
#include <QString>

#include <cstddef>
#include <string_view>

class LogView final : public QAbstractScrollArea {
public:
    explicit LogView(QWidget* parent = nullptr);

    void Append(std::string_view utf8);
    const LogLines& Lines() const { return lines; }

    // Keeps the newest line in sight, also when the view is laid out again
    // later (a scroll bar that appears takes room from it), until the user
    // scrolls away.
    void ScrollToEnd();

    void SelectAll();
    QString SelectedText() const;
    void Copy() const;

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
    // Space between the frame and the text, as a plain text editor leaves it.
    static constexpr int kMargin = 4;

    // A place in the text: a line and a column in UTF-16 units of that line.
    struct Place {
        size_t line = 0;
        int column = 0;
        auto operator<=>(const Place&) const = default;
    };

    QString LineText(size_t i) const;
    int RowHeight() const;
    int RowsInSight() const;
    Place PlaceAt(QPoint point) const;
    void MeasureFrom(size_t line);
    void UpdateScrollBars();
    void SetSelection(Place from, Place to);
    void ShareSelection() const;

    LogLines lines;
    int widest = 0;  // pixels of the widest line
    bool atEnd = true;
    bool updatingBars = false;
    Place anchor;
    Place cursor;
    bool selecting = false;
};
