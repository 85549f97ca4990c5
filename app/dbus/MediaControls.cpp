#include "MediaControls.h"

#include "Utf8.h"
#include "qndTallomirAPort.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFileInfo>
#include <QUrl>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace {

const QString kService = QStringLiteral("org.mpris.MediaPlayer2.tallomir");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// A voice is no track of a list; MPRIS still wants an id for it.
const QString kVoiceTrack = QStringLiteral("/org/tallomir/voice/%1");
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

const char* const kIntrospection = R"(
  <interface name="org.mpris.MediaPlayer2">
    <method name="Raise"/>
    <method name="Quit"/>
    <property name="CanQuit" type="b" access="read"/>
    <property name="CanRaise" type="b" access="read"/>
    <property name="HasTrackList" type="b" access="read"/>
    <property name="Identity" type="s" access="read"/>
    <property name="DesktopEntry" type="s" access="read"/>
    <property name="SupportedUriSchemes" type="as" access="read"/>
    <property name="SupportedMimeTypes" type="as" access="read"/>
  </interface>
  <interface name="org.mpris.MediaPlayer2.Player">
    <method name="Next"/>
    <method name="Previous"/>
    <method name="Pause"/>
    <method name="PlayPause"/>
    <method name="Stop"/>
    <method name="Play"/>
    <method name="Seek"><arg name="Offset" type="x" direction="in"/></method>
    <method name="SetPosition">
      <arg name="TrackId" type="o" direction="in"/><arg name="Position" type="x" direction="in"/>
    </method>
    <method name="OpenUri"><arg name="Uri" type="s" direction="in"/></method>
    <signal name="Seeked"><arg name="Position" type="x"/></signal>
    <property name="PlaybackStatus" type="s" access="read"/>
    <property name="Rate" type="d" access="read"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="read"/>
    <property name="Position" type="x" access="read"/>
    <property name="MinimumRate" type="d" access="read"/>
    <property name="MaximumRate" type="d" access="read"/>
    <property name="CanGoNext" type="b" access="read"/>
    <property name="CanGoPrevious" type="b" access="read"/>
    <property name="CanPlay" type="b" access="read"/>
    <property name="CanPause" type="b" access="read"/>
    <property name="CanSeek" type="b" access="read"/>
    <property name="CanControl" type="b" access="read"/>
  </interface>
)";

// Without an address libdbus would launch a bus of its own for us; the
// program asks only for one that is there.
bool SessionBusIsThere()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address)
        return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && *runtime && std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", error);
}

}  // namespace

// The object at /org/mpris/MediaPlayer2, answering every call by hand: no
// meta-object code, and the window stays free of Qt's D-Bus types.
struct MediaControls::Connection final : QDBusVirtualObject {
    Connection(qndTallomirAPort& w, QDBusConnection bus) : window(w), bus(std::move(bus)) {}

    QString introspect(const QString&) const override { return QString::fromLatin1(kIntrospection); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        const QString member = message.member();
        const QList<QVariant> args = message.arguments();
        if (message.interface() == kProperties) {
            const QString interface = args.value(0).toString();
            if (member == QLatin1String("GetAll"))
                return Reply(connection, message, QVariant(Properties(interface)));
            if (member == QLatin1String("Get")) {
                const QVariantMap all = Properties(interface);
                const QString name = args.value(1).toString();
                if (!all.contains(name))
                    return Error(connection, message, "org.freedesktop.DBus.Error.UnknownProperty", name);
                return Reply(connection, message, QVariant::fromValue(QDBusVariant(all.value(name))));
            }
            if (member == QLatin1String("Set"))
                return Error(connection, message, "org.freedesktop.DBus.Error.PropertyReadOnly", args.value(1).toString());
            return false;
        }
        // Play, Pause and Stop only ever press the button when that changes
        // something; PlayPause always does, as the button itself. The press
        // is posted: it happens on the GUI thread, whichever thread Qt's D-Bus
        // delivers on.
        const bool play = member == QLatin1String("Play");
        const bool stop = member == QLatin1String("Pause") || member == QLatin1String("Stop");
        if (play || stop || member == QLatin1String("PlayPause")) {
            window.PostCallback([&w = window, play, stop] {
                if ((!play && !stop) || w.IsRunning() == stop)
                    w.RunClicked();
            });
        }
        return Reply(connection, message, {});
    }

    QVariantMap Properties(const QString& interface) const
    {
        if (interface == kRoot) {
            return {{"CanQuit", false},
                    {"CanRaise", false},
                    {"HasTrackList", false},
                    {"Identity", QStringLiteral("Tallomir")},
                    {"DesktopEntry", QStringLiteral("tallomir")},
                    {"SupportedUriSchemes", QStringList()},
                    {"SupportedMimeTypes", QStringList()}};
        }
        if (interface != kPlayer)
            return {};
        std::lock_guard guard(lock);
        return {{"PlaybackStatus", sentStatus},
                {"Rate", 1.0},
                {"Metadata", sentMetadata},
                {"Volume", 1.0},
                {"Position", qlonglong(0)},
                {"MinimumRate", 1.0},
                {"MaximumRate", 1.0},
                {"CanGoNext", false},
                {"CanGoPrevious", false},
                {"CanPlay", true},
                {"CanPause", true},
                {"CanSeek", false},
                {"CanControl", true}};
    }

    QString Status() const { return window.IsRunning() ? QStringLiteral("Playing") : QStringLiteral("Stopped"); }

    QVariantMap Metadata() const
    {
        if (window.LastVoice().empty())
            return {{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(kNoTrack))}};
        const QString path = QString::fromStdString(window.LastVoice());
        return {{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(kVoiceTrack.arg(voiceCount)))},
                {"xesam:title", QString::fromStdString(ReadableName(std::filesystem::path(window.LastVoice()).filename().string()))},
                {"xesam:url", QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)}};
    }

    // GUI thread: tells the desktop what changed since it was last told, and
    // keeps it for the questions that may come on another thread.
    void Changed()
    {
        QVariantMap changed;
        {
            std::lock_guard guard(lock);
            const QString status = Status();
            if (status != sentStatus)
                changed.insert("PlaybackStatus", sentStatus = status);
            if (window.LastVoice() != sentVoice) {
                sentVoice = window.LastVoice();
                ++voiceCount;
                changed.insert("Metadata", sentMetadata = Metadata());
            }
        }
        if (changed.isEmpty())
            return;
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
        signal << kPlayer << changed << QStringList();
        bus.send(signal);
    }

    static bool Reply(const QDBusConnection& connection, const QDBusMessage& message, const QVariant& value)
    {
        connection.send(value.isValid() ? message.createReply(value) : message.createReply());
        return true;
    }

    static bool Error(const QDBusConnection& connection, const QDBusMessage& message, const char* name,
                      const QString& what)
    {
        connection.send(message.createErrorReply(QString::fromLatin1(name), what));
        return true;
    }

    qndTallomirAPort& window;
    QDBusConnection bus;
    QString service;
    mutable std::mutex lock;
    QString sentStatus = QStringLiteral("Stopped");
    QVariantMap sentMetadata = {{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(kNoTrack))}};
    std::string sentVoice;
    int voiceCount = 0;
};

MediaControls::MediaControls(qndTallomirAPort& window)
{
    if (!SessionBusIsThere())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto object = std::make_unique<Connection>(window, bus);
    if (!bus.registerVirtualObject(kPath, object.get()))
        return;
    // A second Tallomir takes a name of its own, as MPRIS has it.
    for (const QString& name : {kService, kService + QStringLiteral(".instance%1").arg(getpid())}) {
        if (bus.registerService(name)) {
            object->service = name;
            break;
        }
    }
    if (object->service.isEmpty()) {
        bus.unregisterObject(kPath);
        return;
    }
    Connection* raw = object.get();
    raw->Changed();
    window.WhenPlayerChanged << [raw] { raw->Changed(); };
    connection = std::move(object);
}

MediaControls::~MediaControls()
{
    if (!connection)
        return;
    connection->window.WhenPlayerChanged = nullptr;
    connection->bus.unregisterObject(kPath);
    connection->bus.unregisterService(connection->service);
}
