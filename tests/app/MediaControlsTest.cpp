// The media controls as a desktop's client meets them: calls through a
// connection of its own on a private session bus, answered by the controls
// over a player that stands in for the window.
#include "MediaControls.h"
#include "PumpUntil.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDir>
#include <QUrl>
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <string>
#include <vector>

namespace {

const QString kService = QStringLiteral("org.mpris.MediaPlayer2.tallomir");
const QString kPath = QStringLiteral("/org/mpris/MediaPlayer2");
const QString kRoot = QStringLiteral("org.mpris.MediaPlayer2");
const QString kPlayer = QStringLiteral("org.mpris.MediaPlayer2.Player");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

// The window as the controls see it: the button flips the running state and
// counts the presses; what is posted runs when the test lets it.
struct FakePlayer {
    bool running = false;
    int presses = 0;
    int raises = 0;
    std::string voice;
    double volume = 1.0;
    Event<> changed;
    std::mutex lock;
    std::vector<std::function<void()>> posted;

    PlayerView View()
    {
        return {[this] { return running; },
                [this] {
                    running = !running;
                    ++presses;
                    changed();
                },
                [] { return std::string(); },
                [](const std::string&) { return false; },
                [](const std::string&, TemplateView::Chooser) { return false; },
                [this] { return voice; },
                [this](std::function<void()> callback) {
                    std::lock_guard guard(lock);
                    posted.push_back(std::move(callback));
                },
                [this] { return volume; },
                [this](double v) {
                    volume = v;
                    changed();
                },
                [this] { ++raises; },
                changed};
    }

    void RunPosted()
    {
        std::vector<std::function<void()>> now;
        {
            std::lock_guard guard(lock);
            now.swap(posted);
        }
        for (const auto& callback : now)
            callback();
    }
};

class MediaControlsTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(client.isConnected()) << "no session bus: run the test in session.sh run bus";
        ASSERT_TRUE(controls.IsConnected());
    }

    // A call as a client makes it, its answer awaited on the event loop
    // (the controls may answer on Qt's D-Bus thread or on this one); then
    // whatever it posted runs, as the window's queue would run it.
    QDBusMessage Call(const QString& interface, const QString& member, const QVariantList& args = {})
    {
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, interface, member);
        message.setArguments(args);
        QDBusPendingCall pending = client.asyncCall(message, 5000);
        PumpUntil([&] { return pending.isFinished(); }, std::chrono::seconds(10));
        player.RunPosted();
        return pending.reply();
    }

    QVariant Get(const QString& interface, const QString& property)
    {
        const QDBusMessage reply = Call(kProperties, "Get", {interface, property});
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }

    FakePlayer player;
    PlayerDoor door{player.View()};
    MediaControls controls{door};
    QDBusConnection client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "mpris-client");
};

QVariant Variant(const QVariant& value) { return QVariant::fromValue(QDBusVariant(value)); }

TEST_F(MediaControlsTest, EachCallAnswersByTheBookAndChangesOnlyWhatItSays)
{
    struct Case {
        bool runningBefore;
        QString interface;
        QString member;
        QVariantList args;
        QString error;  // empty: a plain reply
        bool runningAfter;
        bool raises = false;  // the window shown and brought to the front
    };
    const QString trackId = QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack");
    const Case cases[] = {
        {false, kPlayer, "Play", {}, "", true},
        {true, kPlayer, "Play", {}, "", true},
        {true, kPlayer, "Pause", {}, "", false},
        {false, kPlayer, "Pause", {}, "", false},
        {true, kPlayer, "Stop", {}, "", false},
        {false, kPlayer, "Stop", {}, "", false},
        {false, kPlayer, "PlayPause", {}, "", true},
        {true, kPlayer, "PlayPause", {}, "", false},
        // CanGoNext, CanGoPrevious, CanSeek and CanQuit are false and no URI
        // scheme is supported: these do nothing.
        {true, kPlayer, "Next", {}, "", true},
        {true, kPlayer, "Previous", {}, "", true},
        {true, kPlayer, "Seek", {qlonglong(5000000)}, "", true},
        {true, kPlayer, "SetPosition", {QVariant::fromValue(QDBusObjectPath(trackId)), qlonglong(0)}, "", true},
        {false, kPlayer, "OpenUri", {QStringLiteral("file:///tmp/a.wav")}, "", false},
        {true, kRoot, "Quit", {}, "", true},
        // CanRaise is true: Raise shows the window, and only that.
        {true, kRoot, "Raise", {}, "", true, true},
        // A member known elsewhere, on an interface that is not served.
        {true, "org.example.Remote", "Stop", {}, "org.freedesktop.DBus.Error.UnknownInterface", true},
        {true, kPlayer, "Quit", {}, "org.freedesktop.DBus.Error.UnknownMethod", true},
        {true, kRoot, "Stop", {}, "org.freedesktop.DBus.Error.UnknownMethod", true},
        {true, kPlayer, "Rewind", {}, "org.freedesktop.DBus.Error.UnknownMethod", true},
        // No interface given: the member names the method.
        {true, "", "Stop", {}, "", false},
        {true, "", "Rewind", {}, "org.freedesktop.DBus.Error.UnknownMethod", true},
        {true, kPlayer, "Stop", {qlonglong(1)}, "org.freedesktop.DBus.Error.InvalidArgs", true},
        {true, kPlayer, "Seek", {QStringLiteral("5 s")}, "org.freedesktop.DBus.Error.InvalidArgs", true},
        // Properties.
        {true, kProperties, "Get", {kPlayer, "Shuffle"}, "org.freedesktop.DBus.Error.UnknownProperty", true},
        {true, kProperties, "Get", {"org.example.Remote", "PlaybackStatus"},
         "org.freedesktop.DBus.Error.UnknownInterface", true},
        {true, kProperties, "GetAll", {"org.example.Remote"}, "org.freedesktop.DBus.Error.UnknownInterface", true},
        {true, kProperties, "Set", {kPlayer, "CanControl", Variant(false)},
         "org.freedesktop.DBus.Error.PropertyReadOnly", true},
        {true, kProperties, "Set", {kRoot, "CanQuit", Variant(true)}, "org.freedesktop.DBus.Error.PropertyReadOnly",
         true},
        {true, kProperties, "Set", {kPlayer, "Shuffle", Variant(true)}, "org.freedesktop.DBus.Error.UnknownProperty",
         true},
        {true, kProperties, "Set", {"org.example.Remote", "PlaybackStatus", Variant("Stopped")},
         "org.freedesktop.DBus.Error.UnknownInterface", true},
        // Rate can be set: a rate the voices cannot play at is left as it is,
        // and 0 pauses.
        {true, kProperties, "Set", {kPlayer, "Rate", Variant(2.0)}, "", true},
        {true, kProperties, "Set", {kPlayer, "Rate", Variant("fast")}, "org.freedesktop.DBus.Error.InvalidArgs", true},
        {true, kProperties, "Set", {kPlayer, "Rate", Variant(0.0)}, "", false},
        {false, "org.freedesktop.DBus.Introspectable", "Introspect", {}, "", false},
    };
    for (const Case& c : cases) {
        const QString what = c.interface + "." + c.member + (c.runningBefore ? " while running" : " while stopped");
        if (player.running != c.runningBefore)
            player.View().pressRun();
        const int pressesBefore = player.presses;
        const int raisesBefore = player.raises;

        const QDBusMessage reply = Call(c.interface, c.member, c.args);
        if (c.error.isEmpty())
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(what) << ": " << qPrintable(reply.errorMessage());
        else
            EXPECT_EQ(reply.errorName().toStdString(), c.error.toStdString()) << qPrintable(what);
        EXPECT_EQ(player.running, c.runningAfter) << qPrintable(what);
        EXPECT_EQ(player.presses - pressesBefore, c.runningAfter != c.runningBefore ? 1 : 0) << qPrintable(what);
        EXPECT_EQ(player.raises - raisesBefore, c.raises ? 1 : 0) << qPrintable(what);
        EXPECT_EQ(Get(kPlayer, "PlaybackStatus").toString().toStdString(), c.runningAfter ? "Playing" : "Stopped")
            << qPrintable(what);
    }
    EXPECT_TRUE(Get(kRoot, "CanRaise").toBool()) << "Raise shows the window";
    EXPECT_FALSE(Get(kRoot, "CanQuit").toBool()) << "Quit does nothing";
}

TEST_F(MediaControlsTest, IntrospectionListsEveryMemberOfBothInterfaces)
{
    const QString xml = Call("org.freedesktop.DBus.Introspectable", "Introspect").arguments().value(0).toString();
    for (const char* fragment :
         {"<interface name=\"org.mpris.MediaPlayer2\">", "<method name=\"Raise\"/>", "<method name=\"Quit\"/>",
          "<property name=\"Identity\" type=\"s\" access=\"read\"/>",
          "<interface name=\"org.mpris.MediaPlayer2.Player\">", "<method name=\"PlayPause\"/>",
          "<method name=\"OpenUri\">", "<signal name=\"Seeked\">",
          "<property name=\"Rate\" type=\"d\" access=\"readwrite\"/>",
          "<property name=\"Volume\" type=\"d\" access=\"readwrite\"/>",
          "<property name=\"Metadata\" type=\"a{sv}\" access=\"read\"/>",
          "<property name=\"CanControl\" type=\"b\" access=\"read\"/>",
          "<interface name=\"org.freedesktop.DBus.Properties\">"}) {
        EXPECT_TRUE(xml.contains(QLatin1String(fragment))) << fragment << " missing from:\n" << qPrintable(xml);
    }
    // Every property the introspection lists, the object answers.
    const auto all = qdbus_cast<QVariantMap>(Call(kProperties, "GetAll", {kPlayer}).arguments().value(0));
    EXPECT_EQ(all.size(), 13) << "the player's properties";
}

// Volume is the master volume: set, it reaches the player held to 0..1 and
// the desktop reads it back; what is no number leaves it as it is.
TEST_F(MediaControlsTest, VolumeSetsTheMasterVolumeWithinZeroToOne)
{
    struct Case {
        QVariant asked;
        QString error;  // empty: a plain reply
        double kept;
    };
    const Case cases[] = {
        {0.5, "", 0.5},
        {0.0, "", 0.0},
        {1.0, "", 1.0},
        {-0.25, "", 0.0},
        {1.75, "", 1.0},
        {0.3, "", 0.3},
        {QStringLiteral("loud"), "org.freedesktop.DBus.Error.InvalidArgs", 0.3},
        {1, "org.freedesktop.DBus.Error.InvalidArgs", 0.3},
        {std::nan(""), "org.freedesktop.DBus.Error.InvalidArgs", 0.3},
    };
    for (const Case& c : cases) {
        const QString what = c.asked.toString();
        const QDBusMessage reply = Call(kProperties, "Set", {kPlayer, "Volume", Variant(c.asked)});
        if (c.error.isEmpty())
            EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << qPrintable(what) << ": " << qPrintable(reply.errorMessage());
        else
            EXPECT_EQ(reply.errorName().toStdString(), c.error.toStdString()) << qPrintable(what);
        EXPECT_EQ(player.volume, c.kept) << qPrintable(what);
        EXPECT_EQ(Get(kPlayer, "Volume").toDouble(), c.kept) << qPrintable(what);
    }
    EXPECT_EQ(player.presses, 0) << "the volume presses no button";
}

// A client that comes after the voice started (a desktop's applet opened
// later) reads that voice's Metadata, not what was there before it.
TEST_F(MediaControlsTest, MetadataReadByANewClientNamesTheVoiceThatStartedLast)
{
    QString lastTrack;
    for (const char* voice : {"while awake/hello.wav", "while awake/good day.wav"}) {
        player.voice = voice;
        player.changed();
        QDBusConnection fresh = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QString("fresh-") + voice);
        QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kProperties, "Get");
        message << kPlayer << QStringLiteral("Metadata");
        QDBusPendingCall pending = fresh.asyncCall(message, 5000);
        PumpUntil([&] { return pending.isFinished(); }, std::chrono::seconds(10));
        const QVariantMap metadata = qdbus_cast<QVariantMap>(
            pending.reply().arguments().value(0).value<QDBusVariant>().variant().value<QDBusArgument>());
        QDBusConnection::disconnectFromBus(fresh.name());

        const QString url = QUrl::fromLocalFile(QDir::current().absoluteFilePath(voice)).toString(QUrl::FullyEncoded);
        EXPECT_EQ(metadata.value("xesam:url").toString().toStdString(), url.toStdString()) << voice;
        const QString track = metadata.value("mpris:trackid").value<QDBusObjectPath>().path();
        EXPECT_FALSE(track.isEmpty() || track.endsWith("/NoTrack")) << voice;
        EXPECT_NE(track.toStdString(), lastTrack.toStdString()) << "each voice has a track id of its own";
        lastTrack = track;
    }
}

// The controls leave the window's other handlers bound when they go.
TEST(MediaControlsLifetime, EndingRemovesOnlyTheirOwnHandler)
{
    FakePlayer player;
    int others = 0;
    player.changed << [&] { ++others; };
    {
        PlayerDoor door(player.View());
        const MediaControls controls(door);
        ASSERT_TRUE(controls.IsConnected());
    }
    player.changed();
    EXPECT_EQ(others, 1) << "the window's own handler went with the media controls";
}

}  // namespace
