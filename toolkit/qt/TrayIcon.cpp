#include "TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QIcon>
#include <QImage>
#include <QMenu>
#include <QMetaObject>
#include <QPixmap>
#include <QPointer>
#include <QSystemTrayIcon>

namespace {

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
// watcher, else the X11 tray; its menu goes over D-Bus as dbusmenu.
struct TrayIcon::Native {
    QSystemTrayIcon icon;
    QMenu menu;
    std::vector<TrayMenuItem> items;
    // Kept: the looks are drawn once.
    QIcon running = IconOf(Look::Running);
    QIcon stopped = IconOf(Look::Stopped);
    // Set at every voice: the desktop is told only of a change (an icon
    // goes over D-Bus whole, and some hosts have it written to a file).
    Look look = Look::Stopped;
};

TrayIcon::TrayIcon() : native(std::make_unique<Native>())
{
    native->icon.setIcon(native->stopped);
    native->icon.setContextMenu(&native->menu);
    QObject::connect(&native->icon, &QSystemTrayIcon::activated, &native->icon,
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger)
                             WhenClicked();
                     });
}

TrayIcon::~TrayIcon() = default;

bool TrayIcon::Show()
{
    native->icon.show();
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayIcon::SetLook(Look look)
{
    if (look == native->look)
        return;
    native->look = look;
    native->icon.setIcon(look == Look::Running ? native->running : native->stopped);
}

void TrayIcon::SetTooltip(const std::string& text)
{
    const QString tip = QString::fromStdString(text);
    if (tip != native->icon.toolTip())
        native->icon.setToolTip(tip);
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
                    [this, i, alive = QPointer<QSystemTrayIcon>(&native->icon)] {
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
