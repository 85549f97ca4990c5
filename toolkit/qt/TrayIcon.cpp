#include "TrayIcon.h"

#include "SessionBus.h"

#include <QAction>
#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>

#include <xcb/xcb.h>

#include <memory>

namespace {

const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
// How long a watcher that came without a host is asked again whether it has one.
constexpr int kHostRetryMs = 500;
constexpr int kHostRetries = 60;

// A StatusNotifierItem host, as Qt's tray class looks for one. Qt asks once
// per process, at its first tray icon, and keeps the answer.
bool StatusNotifierHostThere(const QDBusConnection& bus)
{
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(kWatcher))
        return false;
    QDBusMessage get = QDBusMessage::createMethodCall(kWatcher, QStringLiteral("/StatusNotifierWatcher"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusReply<QDBusVariant> reply = bus.call(get, QDBus::Block, 2000);
    return reply.isValid() && reply.value().variant().toBool();
}

// An X11 tray (the system tray protocol's selection has an owner), on the
// first screen, where Xvfb and today's single-screen X servers put it.
bool X11TrayThere()
{
    const auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return false;
    xcb_connection_t* connection = x11->connection();
    static constexpr char name[] = "_NET_SYSTEM_TRAY_S0";
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 1, sizeof name - 1, name);
    // xcb hands replies over to be freed with free().
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE)
        return false;
    const std::unique_ptr<xcb_get_selection_owner_reply_t, decltype(&std::free)> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

QIcon IconOf(TrayIcon::Look look)
{
    QIcon icon;
    for (const int size : {16, 22, 32, 48}) {
        const std::vector<uint32_t> pixels = TrayIcon::Pixels(look, size);
        const QImage image(reinterpret_cast<const uchar*>(pixels.data()), size, size, QImage::Format_ARGB32);
        // The image borrows the pixels: the pixmap copies them.
        icon.addPixmap(QPixmap::fromImage(image.copy()));
    }
    return icon;
}

} // namespace

// Qt's tray class speaks StatusNotifierItem where the session bus has a
// watcher with a host, else the X11 tray; its menu goes over D-Bus as
// dbusmenu. It decides once per process, at the first icon made: so no icon
// is made while neither tray is there, and the watcher's coming is awaited.
struct TrayIcon::Native {
    std::unique_ptr<QSystemTrayIcon> icon;
    QMenu menu;
    std::vector<TrayMenuItem> items;
    // Kept: the looks are drawn once.
    QIcon running = IconOf(Look::Running);
    QIcon stopped = IconOf(Look::Stopped);
    // Set at every voice: the desktop is told only of a change (an icon
    // goes over D-Bus whole, and some hosts have it written to a file).
    Look look = Look::Stopped;
    QString tooltip;
    std::unique_ptr<QDBusServiceWatcher> watcher;
    QTimer retry;
    int retries = 0;

    void MakeIcon(TrayIcon& owner);
    void HostMayHaveAppeared(TrayIcon& owner);
};

TrayIcon::TrayIcon() : native(std::make_unique<Native>()) {}

TrayIcon::~TrayIcon() = default;

void TrayIcon::Native::MakeIcon(TrayIcon& owner)
{
    icon = std::make_unique<QSystemTrayIcon>();
    icon->setIcon(look == Look::Running ? running : stopped);
    icon->setToolTip(tooltip);
    icon->setContextMenu(&menu);
    QObject::connect(icon.get(), &QSystemTrayIcon::activated, icon.get(),
                     [&owner](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger)
                             owner.WhenClicked();
                     });
    icon->show();
}

void TrayIcon::Native::HostMayHaveAppeared(TrayIcon& owner)
{
    if (icon || !StatusNotifierHostThere(QDBusConnection::sessionBus()))
        return;
    retry.stop();
    MakeIcon(owner);
    owner.WhenHostAppears();
}

bool TrayIcon::Show()
{
    if (native->icon)
        return QSystemTrayIcon::isSystemTrayAvailable();
    const bool bus = SessionBusIsThere();
    if (!bus || StatusNotifierHostThere(QDBusConnection::sessionBus()) || X11TrayThere()) {
        native->MakeIcon(*this);
        return QSystemTrayIcon::isSystemTrayAvailable();
    }
    // No tray yet: a panel that starts later owns the watcher's name then.
    QDBusConnection session = QDBusConnection::sessionBus();
    native->watcher = std::make_unique<QDBusServiceWatcher>(kWatcher, session,
                                                            QDBusServiceWatcher::WatchForRegistration);
    // Its host may register a moment after the name is taken: looked for
    // again for a while, then left to the next watcher that comes.
    native->retry.setInterval(kHostRetryMs);
    QObject::connect(&native->retry, &QTimer::timeout, &native->retry, [this] {
        if (++native->retries >= kHostRetries)
            native->retry.stop();
        native->HostMayHaveAppeared(*this);
    });
    QObject::connect(native->watcher.get(), &QDBusServiceWatcher::serviceRegistered, native->watcher.get(), [this] {
        native->retries = 0;
        native->retry.start();
        native->HostMayHaveAppeared(*this);
    });
    return false;
}

void TrayIcon::SetLook(Look look)
{
    if (look == native->look)
        return;
    native->look = look;
    if (native->icon)
        native->icon->setIcon(look == Look::Running ? native->running : native->stopped);
}

void TrayIcon::SetTooltip(const std::string& text)
{
    const QString tip = QString::fromStdString(text);
    if (tip == native->tooltip)
        return;
    native->tooltip = tip;
    if (native->icon)
        native->icon->setToolTip(tip);
}

void TrayIcon::SetMenu(std::vector<TrayMenuItem> items)
{
    QMenu& menu = native->menu;
    QList<QAction*> actions = menu.actions();
    // The same shape is updated in place: a desktop that shows the menu keeps
    // its entries; another shape is built anew.
    bool sameShape = actions.size() == static_cast<qsizetype>(items.size());
    for (size_t i = 0; sameShape && i < items.size(); ++i)
        sameShape = actions[static_cast<qsizetype>(i)]->isSeparator() == items[i].label.empty();
    if (!sameShape) {
        menu.clear();
        for (size_t i = 0; i < items.size(); ++i) {
            if (items[i].label.empty()) {
                menu.addSeparator();
                continue;
            }
            QAction* action = menu.addAction(QString());
            // Run from the event loop: the action may rebuild this very menu.
            QObject::connect(action, &QAction::triggered, action, [this, i] {
                QMetaObject::invokeMethod(
                    qApp,
                    [this, i, alive = QPointer<QMenu>(&native->menu)] {
                        if (alive && i < native->items.size() && native->items[i].action)
                            native->items[i].action();
                    },
                    Qt::QueuedConnection);
            });
        }
        actions = menu.actions();
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (items[i].label.empty())
            continue;
        QAction* action = actions[static_cast<qsizetype>(i)];
        // An ampersand in a template's name is no shortcut.
        action->setText(QString::fromStdString(items[i].label).replace(u'&', QStringLiteral("&&")));
        action->setCheckable(items[i].checked.has_value());
        action->setChecked(items[i].checked.value_or(false));
    }
    native->items = std::move(items);
}
