/*
 * Puts the player on the session bus as an MPRIS media player, so that a desktop can run, stop and
 * watch it. The constructor registers one object and a bus name; calls then enter through
 * handleMessage, are checked against tables read from the introspection XML, and reach the player
 * as callbacks posted to its door. The other way, the door's change event runs Changed, which
 * stores status, voice and volume under a lock and signals the differences. Property reads are
 * answered from that store, not from the player. If registration fails, the player simply has no
 * such controls.
 */
#include "MediaControls.h"

#include "SessionBus.h"
#include "Utf8.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QFileInfo>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace {

// Desktops find players by the org.mpris.MediaPlayer2. prefix, so a changed name has to keep it.
const QString kService = QStringLiteral("org.mpris.MediaPlayer2.tallomir");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// A voice is no track of a list; MPRIS still wants an id for it.
const QString kVoiceTrack = QStringLiteral("/org/tallomir/voice/%1");
// The path MPRIS reserves for "no current track"; it stands in the metadata until a voice has
// started.
const QString kNoTrack = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");

// Everything the object answers, as Introspect returns it; the tables the
// calls are checked against are read from it, so the two never disagree.
const char* const kIntrospection = R"(<node>
  <interface name="org.freedesktop.DBus.Introspectable">
    <method name="Introspect"><arg name="xml_data" type="s" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Peer">
    <method name="Ping"/>
    <method name="GetMachineId"><arg name="machine_uuid" type="s" direction="out"/></method>
  </interface>
  <interface name="org.freedesktop.DBus.Properties">
    <method name="Get">
      <arg name="interface_name" type="s" direction="in"/><arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="out"/>
    </method>
    <method name="GetAll">
      <arg name="interface_name" type="s" direction="in"/><arg name="properties" type="a{sv}" direction="out"/>
    </method>
    <method name="Set">
      <arg name="interface_name" type="s" direction="in"/><arg name="property_name" type="s" direction="in"/>
      <arg name="value" type="v" direction="in"/>
    </method>
    <signal name="PropertiesChanged">
      <arg name="interface_name" type="s"/><arg name="changed_properties" type="a{sv}"/>
      <arg name="invalidated_properties" type="as"/>
    </signal>
  </interface>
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
    <property name="Rate" type="d" access="readwrite"/>
    <property name="Metadata" type="a{sv}" access="read"/>
    <property name="Volume" type="d" access="readwrite"/>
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
</node>
)";

// One interface of the object: each method's input signature, and each
// property's name in order with whether it can be set.
struct Interface {
    QString name;
    // Method name to its input types joined in order, such as "ssv" for Set; a method without
    // input has an entry with an empty string, so contains still finds it.
    QHash<QString, QString> methods;
    QList<std::pair<QString, bool>> properties;

    // The pointer reaches into the list and holds as long as the list is unchanged; null when the
    // interface has no such property.
    const std::pair<QString, bool>* Property(const QString& property) const
    {
        for (const auto& entry : properties) {
            if (entry.first == property)
                return &entry;
        }
        return nullptr;
    }
};

// Walks the XML once and files each method and property under the interface element opened last,
// so each must stand inside one. A mistake in the XML ends the loop early and leaves the tables
// short, with no message.
QList<Interface> ReadInterfaces(const char* xml)
{
    QList<Interface> interfaces;
    QXmlStreamReader reader(xml);
    QString method;  // the method whose arguments follow; empty in a signal
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        const QStringView element = reader.name();
        if (element == QLatin1String("interface")) {
            interfaces.append({a.value("name").toString(), {}, {}});
        } else if (element == QLatin1String("method")) {
            method = a.value("name").toString();
            interfaces.last().methods.insert(method, QString());
        } else if (element == QLatin1String("signal")) {
            // Without this, the arguments of a signal could be counted to the method before it.
            method.clear();
        } else if (element == QLatin1String("arg") && !method.isEmpty() && a.value("direction") == QLatin1String("in")) {
            // Input types add up in order of appearance: SetPosition's "o" and "x" give "ox".
            // Output arguments are passed over, so GetMachineId keeps an empty signature.
            interfaces.last().methods[method] += a.value("type").toString();
        } else if (element == QLatin1String("property")) {
            interfaces.last().properties.append(
                {a.value("name").toString(), a.value("access") == QLatin1String("readwrite")});
        }
    }
    return interfaces;
}

}  // namespace

// The object at /org/mpris/MediaPlayer2, answering every call by hand: no
// meta-object code, and the window stays free of Qt's D-Bus types. Qt's D-Bus
// may call it on a thread of its own: the player is reached only through
// posted callbacks, and what the desktop may ask is kept under the lock.
struct MediaControls::Connection final : QDBusVirtualObject {
    // The tables are built here, before the object is registered, and stay const, so any thread
    // may read them without the lock.
    Connection(PlayerDoor& d, QDBusConnection bus)
        : door(d), bus(std::move(bus)), interfaces(ReadInterfaces(kIntrospection))
    {
    }

    QString introspect(const QString&) const override { return QString::fromLatin1(kIntrospection); }

    // Checks interface, member and signature in that order, then acts. True means the message was
    // dealt with, even by an error reply; false leaves it to Qt.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage)
            return false;
        const QString member = message.member();
        const Interface* interface = nullptr;
        if (message.interface().isEmpty()) {
            // Without an interface the member names the method, wherever it is.
            for (const Interface& candidate : interfaces) {
                // The loop keeps the last match, which is as good as the first while no method
                // name occurs in two interfaces of the XML.
                if (candidate.methods.contains(member))
                    interface = &candidate;
            }
        } else {
            interface = Find(message.interface());
            if (!interface)
                return Error(connection, message, "UnknownInterface", "No interface " + message.interface());
        }
        if (!interface || !interface->methods.contains(member))
            return Error(connection, message, "UnknownMethod", "No method " + member + " in " + message.interface());
        const QString& signature = interface->methods[member];
        // This has to come before the arguments are read: past it, their number and types are the
        // declared ones. Get called with one string is refused with "Get takes (ss), not (s)".
        if (message.signature() != signature) {
            return Error(connection, message, "InvalidArgs",
                         member + " takes (" + signature + "), not (" + message.signature() + ")");
        }
        const QList<QVariant> args = message.arguments();
        if (interface->name == kProperties)
            return PropertyCall(member, args, connection, message);
        if (member == QLatin1String("Introspect"))
            return Reply(connection, message, introspect(kPath));
        if (member == QLatin1String("GetMachineId"))
            return Reply(connection, message, QString::fromLatin1(QDBusConnection::localMachineId()));
        // Play runs, Pause and Stop stop, PlayPause toggles, as a later
        // start's commands do, through the same door. Raise shows the window.
        // The rest do nothing: nothing can seek, go next or back, or quit.
        if (member == QLatin1String("Play"))
            Press(Command::Run);
        else if (member == QLatin1String("Pause") || member == QLatin1String("Stop"))
            Press(Command::Stop);
        else if (member == QLatin1String("PlayPause"))
            Press(Command::Toggle);
        else if (member == QLatin1String("Raise"))
            door.Post([door = &door] { door->Raise(); });
        // The reply does not wait for the press: the caller may have its answer before the player
        // has changed, and learns of the change from PropertiesChanged. Ping and the calls that do
        // nothing get the same empty reply.
        return Reply(connection, message, {});
    }

    // The press is posted: it happens on the GUI thread, whichever thread
    // Qt's D-Bus delivers on.
    void Press(Command command)
    {
        // The callback holds the door's address and not this object, so it may still run after the
        // connection is gone, as long as the door is there.
        door.Post([door = &door, command] { door->Enter(Request{command, std::nullopt}, PlayerDoor::From::Person); });
    }

    // Serves Get, GetAll and Set, whose first argument is the interface asked about. The signature
    // is checked already, so the arguments are read without a further test.
    bool PropertyCall(const QString& member, const QList<QVariant>& args, const QDBusConnection& connection,
                      const QDBusMessage& message)
    {
        const QString name = args.value(0).toString();
        // An empty interface name asks the object's properties, wherever they are.
        const Interface* interface = name.isEmpty() ? nullptr : Find(name);
        if (!name.isEmpty() && !interface)
            return Error(connection, message, "UnknownInterface", "No interface " + name);
        if (member == QLatin1String("GetAll")) {
            QVariantMap all;
            // A named interface is matched by address, since Find returned a pointer into this
            // same list; with no name, the values of all interfaces are merged into one map.
            for (const Interface& each : interfaces) {
                if (!interface || interface == &each)
                    all.insert(Values(each));
            }
            return Reply(connection, message, all);
        }
        const QString property = args.value(1).toString();
        const Interface* owner = interface;
        // Only a call without an interface name searches here, and the first interface that has
        // the property wins. A named interface stays the owner even if it lacks the property,
        // which then ends in UnknownProperty.
        for (const Interface& each : interfaces) {
            if (!owner && each.Property(property))
                owner = &each;
        }
        const std::pair<QString, bool>* entry = owner ? owner->Property(property) : nullptr;
        if (!entry)
            return Error(connection, message, "UnknownProperty", "No property " + property + " in " + name);
        // Get is declared to return "v", so the value is wrapped in a D-Bus variant; sent bare, it
        // would go out under its own type.
        if (member == QLatin1String("Get"))
            return Reply(connection, message, QVariant::fromValue(QDBusVariant(Values(*owner).value(property))));
        if (!entry->second)
            return Error(connection, message, "PropertyReadOnly", property + " is read-only");
        // What comes past the read-only test is Volume or Rate, both doubles, so one check serves
        // both. An integer 1 is refused, and so is NaN, which clamp would let through.
        const QVariant value = args.value(2).value<QDBusVariant>().variant();
        if (value.metaType().id() != QMetaType::Double || std::isnan(value.toDouble()))
            return Error(connection, message, "InvalidArgs", property + " is a double");
        if (property == QLatin1String("Volume")) {
            // Below 0 is 0, as MPRIS has it; the voices have nothing above full.
            const double volume = std::clamp(value.toDouble(), 0.0, 1.0);
            // 1.5 is passed on as 1.0 and -0.2 as 0.0. Get goes on returning the old volume until
            // Changed has seen the new one.
            door.Post([door = &door, volume] { door->SetVolume(volume); });
            return Reply(connection, message, {});
        }
        // Rate: voices play at their own rate, which any other value leaves
        // as it is; 0 acts as Pause.
        if (value.toDouble() == 0.0)
            Press(Command::Stop);
        return Reply(connection, message, {});
    }

    // Null when the object has no interface of that name; callers turn that into UnknownInterface.
    const Interface* Find(const QString& name) const
    {
        for (const Interface& interface : interfaces) {
            if (interface.name == name)
                return &interface;
        }
        return nullptr;
    }

    // The current value of each property, by name. A property added to the XML needs its value
    // here too, or Get would find nothing to send. The C++ types decide the D-Bus types, hence 1.0
    // for a "d" and qlonglong for an "x". Interfaces without properties give an empty map.
    QVariantMap Values(const Interface& interface) const
    {
        if (interface.name == kRoot) {
            return {{"CanQuit", false},
                    {"CanRaise", true},
                    {"HasTrackList", false},
                    {"Identity", QStringLiteral("Tallomir")},
                    {"DesktopEntry", QStringLiteral("tallomir")},
                    {"SupportedUriSchemes", QStringList()},
                    {"SupportedMimeTypes", QStringList()}};
        }
        if (interface.name != kPlayer)
            return {};
        // Taken on whichever thread asks, against Changed writing on the GUI thread, so that a
        // reply does not mix old and new state.
        std::lock_guard guard(lock);
        return {{"PlaybackStatus", sentStatus},
                {"Rate", 1.0},
                {"Metadata", sentMetadata},
                {"Volume", sentVolume},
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

    // Called with the lock held, as it reads voiceCount; it must not take the lock itself, since
    // std::mutex cannot be locked twice by one thread.
    QVariantMap Metadata(const std::string& voice) const
    {
        if (voice.empty())
            return {{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(kNoTrack))}};
        // A relative voice path is resolved against the working directory, because the url has to
        // make sense to another process.
        const QString path = QString::fromStdString(voice);
        return {{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(kVoiceTrack.arg(voiceCount)))},
                {"xesam:title", QString::fromStdString(ReadableName(std::filesystem::path(voice).filename().string()))},
                {"xesam:url", QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded)}};
    }

    // GUI thread: tells the desktop what changed since it was last told, and
    // keeps it for the questions that may come on another thread.
    void Changed()
    {
        QVariantMap changed;
        {
            // The door is asked before the lock is taken, so no call into the player runs while a
            // property read could be waiting.
            const QString status = door.IsRunning() ? QStringLiteral("Playing") : QStringLiteral("Stopped");
            const std::string voice = door.LastVoice();
            const double volume = door.Volume();
            std::lock_guard guard(lock);
            // Each comparison is with what was last told, and the assignment inside insert stores
            // the new value in the same step, so an event that changed nothing here sends nothing.
            if (status != sentStatus)
                changed.insert("PlaybackStatus", sentStatus = status);
            if (volume != sentVolume)
                changed.insert("Volume", sentVolume = volume);
            if (voice != sentVoice) {
                sentVoice = voice;
                // Counted up before Metadata builds the track id from it: the first voice becomes
                // /org/tallomir/voice/1, the next 2. The same file started twice in a row is no
                // change and keeps its id.
                ++voiceCount;
                changed.insert("Metadata", sentMetadata = Metadata(voice));
            }
        }
        if (changed.isEmpty())
            return;
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kProperties, QStringLiteral("PropertiesChanged"));
        // The last argument lists properties whose new value is not given; it is empty, since the
        // map carries each value.
        signal << kPlayer << changed << QStringList();
        bus.send(signal);
    }

    // An invalid value, which {} makes, sends a reply without arguments, as fits methods that
    // return nothing. A caller that asked for no reply gets none. The result is true so that
    // handleMessage can return it directly.
    static bool Reply(const QDBusConnection& connection, const QDBusMessage& message, const QVariant& value)
    {
        if (message.isReplyRequired())
            connection.send(value.isValid() ? message.createReply(value) : message.createReply());
        return true;
    }

    static bool Error(const QDBusConnection& connection, const QDBusMessage& message, const char* name,
                      const QString& what)
    {
        if (message.isReplyRequired())
            connection.send(message.createErrorReply("org.freedesktop.DBus.Error." + QLatin1String(name), what));
        return true;
    }

    PlayerDoor& door;
    QDBusConnection bus;
    const QList<Interface> interfaces;
    QString service;
    Event<>::Key handler = 0;
    // Guards the sent values and voiceCount below; mutable because Values is const and still has
    // to lock.
    mutable std::mutex lock;
    // These starting values answer a question that comes before the first Changed, and are what it
    // compares with: a stopped player at full volume with no voice yet sends no signal.
    QString sentStatus = QStringLiteral("Stopped");
    QVariantMap sentMetadata = {{"mpris:trackid", QVariant::fromValue(QDBusObjectPath(kNoTrack))}};
    std::string sentVoice;
    double sentVolume = 1.0;
    int voiceCount = 0;
};

MediaControls::MediaControls(PlayerDoor& door)
{
    if (!SessionBusIsThere())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    auto object = std::make_unique<Connection>(door, bus);
    // The object goes up before the name is asked for, so a call sent as soon as the name appears
    // finds something to answer it.
    if (!bus.registerVirtualObject(kPath, object.get()))
        return;
    // A second Tallomir takes a name of its own, as MPRIS has it.
    for (const QString& name : {kService, kService + QStringLiteral(".instance%1").arg(getpid())}) {
        // The plain name is tried first; if it is taken, process 4242 asks for
        // org.mpris.MediaPlayer2.tallomir.instance4242.
        if (bus.registerService(name)) {
            object->service = name;
            break;
        }
    }
    if (object->service.isEmpty()) {
        // With neither name gained, the object leaves the path before the unique_ptr destroys it
        // on return.
        bus.unregisterObject(kPath);
        return;
    }
    Connection* raw = object.get();
    // Brings the store up to date at once; otherwise a player already running would be shown as
    // stopped until its next change.
    raw->Changed();
    // The raw pointer stays good because moving the unique_ptr leaves the object where it is, and
    // the destructor removes this handler first.
    raw->handler = raw->door.WhenChanged().Add([raw] { raw->Changed(); });
    connection = std::move(object);
}

MediaControls::~MediaControls()
{
    // Empty when the constructor gave up on the way; then there is nothing to take back.
    if (!connection)
        return;
    // The event goes first, so that Changed cannot run on an object being taken down; the door
    // therefore has to outlive these controls.
    connection->door.WhenChanged().Remove(connection->handler);
    connection->bus.unregisterObject(kPath);
    connection->bus.unregisterService(connection->service);
}
