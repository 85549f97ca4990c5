#include "TopWindow.h"
#include "QtCtrl.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>
#include <functional>

// The Qt window behind a TopWindow: reports resizes and closes to its owner.
class TopWindow::Frame final : public QWidget {
public:
    std::function<void()> onResize;
    std::function<void()> onMove;
    std::function<void()> onClose;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize();
    }

    void moveEvent(QMoveEvent* event) override
    {
        QWidget::moveEvent(event);
        if (onMove)
            onMove();
    }

    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        if (onClose)
            onClose();
    }
};

TopWindow::TopWindow() : Ctrl(ToNative(new Frame)), frame(static_cast<Frame*>(Widget(*this)))
{
    frame->onResize = [this] {
        Resized();
        WhenPlaced();
    };
    frame->onMove = [this] { WhenPlaced(); };
    ApplyFlags();
}

TopWindow::~TopWindow()
{
    frame->onResize = nullptr;
    frame->onMove = nullptr;
    frame->onClose = nullptr;
}

TopWindow& TopWindow::Title(const std::string& title)
{
    frame->setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    return *this;
}

std::string TopWindow::GetTitle() const { return frame->windowTitle().toUtf8().toStdString(); }

void TopWindow::ApplyFlags()
{
    Qt::WindowFlags flags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                            Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint;
    if (minimizeBox)
        flags |= Qt::WindowMinimizeButtonHint;
    if (maximizeBox)
        flags |= Qt::WindowMaximizeButtonHint;
    const bool wasVisible = frame->isVisible();
    frame->setWindowFlags(flags);
    if (sizeable)
        frame->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    else
        frame->setFixedSize(frame->size());
    if (wasVisible)
        frame->show();
}

void TopWindow::SetMinSize(Size size)
{
    minSize = size;
    frame->setMinimumSize(size.cx, size.cy);
}

void TopWindow::SetSize(Size size)
{
    frame->resize(std::max(size.cx, minSize.cx), std::max(size.cy, minSize.cy));
    Resized();
}

Rect TopWindow::GetPlacement() const
{
    const QRect r = frame->isMaximized() || frame->isMinimized() ? frame->normalGeometry() : frame->geometry();
    return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
}

void TopWindow::SetPlacement(const Rect& placement)
{
    SetSize({placement.Width(), placement.Height()});
    // The client area's corner, as geometry() reports it: move() would place
    // the frame there, and each start would creep down by the title bar.
    const QPoint corner(placement.left, placement.top);
    if (QGuiApplication::screenAt(corner))
        frame->setGeometry(QRect(corner, frame->size()));
}

void TopWindow::Resized() { LayoutChildren(); }

void TopWindow::Open()
{
    frame->show();
    frame->raise();
    frame->activateWindow();
}

void TopWindow::Run()
{
    QEventLoop loop;
    frame->onClose = [&loop] { loop.quit(); };
    Open();
    if (frame->isVisible())
        loop.exec();
    frame->onClose = nullptr;
    frame->hide();
}

void TopWindow::Close() { frame->close(); }
