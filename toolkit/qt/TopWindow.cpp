#include "TopWindow.h"
#include "QtCtrl.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QHideEvent>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

namespace {

constexpr const char* kClosingProperty = "tallomirClosing";

// The window manager asks an X11 window to close with a WM_DELETE_WINDOW
// message, which Qt drops while a modal box blocks the window: the box would
// then keep a program that nobody attends alive until someone closes it.
// The filter hands that close to the window, as Windows does.
class DeleteWindowFilter final : public QAbstractNativeEventFilter {
public:
    DeleteWindowFilter(QWidget& window, std::function<void()> close) : window(window), close(std::move(close))
    {
        // Another window system (or Qt's offscreen one): no X11 close to watch for.
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        if (QGuiApplication::platformName() != "xcb" || !x11 || !x11->connection())
            return;
        xcb_connection_t* connection = x11->connection();
        const char name[] = "WM_DELETE_WINDOW";
        const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, sizeof name - 1, name);
        // xcb hands the reply over to be freed with free().
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
        if (reply)
            deleteWindow = reply->atom;
    }

    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override
    {
        if (deleteWindow == XCB_ATOM_NONE || type != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
            return false;
        const auto* client = static_cast<const xcb_client_message_event_t*>(message);
        if (client->format != 32 || client->data.data32[0] != deleteWindow || !QApplication::activeModalWidget() ||
            !window.isVisible() || client->window != window.winId())
            return false;
        close();
        return true;
    }

private:
    QWidget& window;
    std::function<void()> close;
    xcb_atom_t deleteWindow = XCB_ATOM_NONE;
};

} // namespace

// The Qt window behind a TopWindow: reports resizes and closes to its owner.
class TopWindow::Frame final : public QWidget {
public:
    Frame() : deleteWindowFilter(*this, [this] { CloseOverBoxes(); })
    {
        QCoreApplication::instance()->installNativeEventFilter(&deleteWindowFilter);
    }
    ~Frame() override { QCoreApplication::instance()->removeNativeEventFilter(&deleteWindowFilter); }

    std::function<void()> onResize;
    std::function<void()> onMove;
    std::function<void()> onClose;
    std::function<void()> onShownChange;

    // From a close until the window is opened again: the program is ending.
    void SetClosing(bool closing) { setProperty(kClosingProperty, closing); }

    // Closed while boxes stand over it: they go with it, and those still to
    // come show nothing, so the program ends as a plain close would end it.
    void CloseOverBoxes()
    {
        SetClosing(true);
        if (onClose)
            onClose();
        for (int guard = 0; guard < kMaxBoxes; ++guard) {
            QWidget* box = QApplication::activeModalWidget();
            if (!box)
                break;
            box->close();
        }
    }

protected:
    // More boxes than this stacked on each other mean one that will not close.
    static constexpr int kMaxBoxes = 64;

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

    // Shown, hidden, minimized or restored, by the program or by the window manager.
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        if (onShownChange)
            onShownChange();
    }

    void hideEvent(QHideEvent* event) override
    {
        QWidget::hideEvent(event);
        if (onShownChange)
            onShownChange();
    }

    void changeEvent(QEvent* event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::WindowStateChange && onShownChange)
            onShownChange();
    }

    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        SetClosing(true);
        if (onClose)
            onClose();
    }

private:
    DeleteWindowFilter deleteWindowFilter;
};

bool TopWindowClosing()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(),
                       [](const QWidget* window) { return window->property(kClosingProperty).toBool(); });
}

TopWindow::TopWindow() : Ctrl(ToNative(new Frame)), frame(static_cast<Frame*>(Widget(*this)))
{
    frame->onResize = [this] {
        Resized();
        WhenPlaced();
    };
    frame->onMove = [this] { WhenPlaced(); };
    frame->onShownChange = [this] { ShownMayHaveChanged(); };
    ApplyFlags();
}

TopWindow::~TopWindow()
{
    frame->onResize = nullptr;
    frame->onMove = nullptr;
    frame->onClose = nullptr;
    frame->onShownChange = nullptr;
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
    // The client area's corner, as geometry() reports it: move() would place
    // the frame there, and each start would creep down by the title bar.
    const QPoint corner(placement.left, placement.top);
    QScreen* screen = QGuiApplication::screenAt(corner);
    const QScreen* sizeFrom = screen ? screen : frame->screen();
    const QSize work = sizeFrom ? sizeFrom->availableGeometry().size() : QSize(placement.Width(), placement.Height());
    SetSize(FitSize({placement.Width(), placement.Height()}, {work.width(), work.height()}, minSize));
    if (screen)
        frame->setGeometry(QRect(corner, frame->size()));
}

void TopWindow::Resized() { LayoutChildren(); }

void TopWindow::Open()
{
    frame->SetClosing(false);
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
