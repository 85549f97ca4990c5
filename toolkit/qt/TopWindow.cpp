#include "TopWindow.h"
#include "QtCtrl.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>
#include <functional>

// The Qt window behind a TopWindow: reports resizes and closes to its owner.
class TopWindow::Frame final : public QWidget {
public:
    std::function<void()> onResize;
    std::function<void()> onClose;

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QWidget::resizeEvent(event);
        if (onResize)
            onResize();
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
    frame->onResize = [this] { Resized(); };
    ApplyFlags();
}

TopWindow::~TopWindow()
{
    frame->onResize = nullptr;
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

void TopWindow::Resized() { LayoutChildren(); }

void TopWindow::Open()
{
    frame->show();
    frame->raise();
    frame->activateWindow();
}

void TopWindow::Run(Start start)
{
    QEventLoop loop;
    bool closed = false;
    frame->onClose = [&loop, &closed] {
        closed = true;
        loop.quit();
    };
    if (start == Start::Shown) {
        Open();
        closed = !frame->isVisible();
    } else if (start == Start::Minimized) {
        frame->showMinimized();
    }
    if (!closed)
        loop.exec();
    frame->onClose = nullptr;
    frame->hide();
}

void TopWindow::Close() { frame->close(); }

bool TopWindow::IsShown() const { return frame->isVisible() && !frame->isMinimized(); }

void TopWindow::Hide() { frame->hide(); }

void TopWindow::Show()
{
    if (frame->isMinimized())
        frame->showNormal();
    Open();
}
