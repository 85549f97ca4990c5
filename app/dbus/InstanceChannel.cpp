#include "InstanceChannel.h"

#include "SessionBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVirtualObject>

#include <cstdio>
#include <mutex>
#include <optional>
#include <memory>
#include <vector>

namespace {

const QString kServicePrefix = QStringLiteral("org.tallomir.Player.Folder");
const QString kPath = QStringLiteral("/org/tallomir/Player");
const QString kInterface = QStringLiteral("org.tallomir.Player");
const QString kHandle = QStringLiteral("Handle");

QString ServiceFor(const std::string& key) { return kServicePrefix + QString::fromLatin1(key.c_str()); }

} // namespace

// The object later starts call. Qt's D-Bus delivers on a thread of its own:
// each request is posted to the GUI thread and answered from there; those
// that come before the player serves wait under the lock.
struct InstanceChannel::Endpoint final : QDBusVirtualObject {
    explicit Endpoint(QDBusConnection bus) : bus(std::move(bus)) {}

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"org.tallomir.Player\"><method name=\"Handle\">"
                              "<arg name=\"request\" type=\"ay\" direction=\"in\"/>"
                              "<arg name=\"answer\" type=\"ay\" direction=\"out\"/></method></interface>");
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage || message.member() != kHandle ||
            (!message.interface().isEmpty() && message.interface() != kInterface))
            return false;
        std::lock_guard guard(lock);
        if (post)
            Deliver(message);
        else
            waiting.push_back(message);
        return true;
    }

    void Serve(Handler h, Post p)
    {
        std::lock_guard guard(lock);
        handler = std::move(h);
        post = std::move(p);
        for (const QDBusMessage& message : waiting)
            Deliver(message);
        waiting.clear();
    }

    // Under the lock.
    void Deliver(const QDBusMessage& message)
    {
        post([this, message, alive = std::weak_ptr<bool>(alive)] {
            if (alive.expired())
                return;
            const QByteArray bytes = message.arguments().value(0).toByteArray();
            const std::optional<Request> request = message.signature() == QLatin1String("ay")
                ? DecodeRequest(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())))
                : std::nullopt;
            Reply reply = [bus = bus, message](const Answer& answer) {
                const std::string text = EncodeAnswer(answer);
                bus.send(message.createReply(QVariant(QByteArray(text.data(), static_cast<qsizetype>(text.size())))));
            };
            if (request)
                handler(*request, std::move(reply));
            else
                reply(Answer{2, "the player did not understand the request\n"});
        });
    }

    QDBusConnection bus;
    QString service;
    // Gone with the endpoint: a request posted before is dropped.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    std::mutex lock;
    std::vector<QDBusMessage> waiting;
    Handler handler;
    Post post;
};

InstanceChannel::InstanceChannel(const std::string& key)
{
    if (!SessionBusIsThere())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return;
    auto object = std::make_unique<Endpoint>(bus);
    // The object first: a request that comes the moment the name is ours finds it.
    if (!bus.registerVirtualObject(kPath, object.get()))
        return;
    object->service = ServiceFor(key);
    // The bus gives a name to one connection at a time, whoever asks at once.
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply = bus.interface()->registerService(
        object->service, QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
        bus.unregisterObject(kPath);
        return;
    }
    if (reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(kPath);
        claim = Claim::Taken;
        return;
    }
    claim = Claim::Player;
    endpoint = std::move(object);
}

InstanceChannel::~InstanceChannel()
{
    if (!endpoint)
        return;
    endpoint->bus.unregisterObject(kPath);
    endpoint->bus.unregisterService(endpoint->service);
}

void InstanceChannel::Serve(Handler handler, Post post)
{
    if (endpoint)
        endpoint->Serve(std::move(handler), std::move(post));
}

namespace {

// A later start's connection of its own, closed before the start's
// application object goes: nothing arrives on it while the process ends.
class AskingConnection {
public:
    AskingConnection() : bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, kName)) {}
    ~AskingConnection() { QDBusConnection::disconnectFromBus(kName); }
    AskingConnection(const AskingConnection&) = delete;
    AskingConnection& operator=(const AskingConnection&) = delete;

    QDBusConnection bus;

private:
    static inline const QString kName = QStringLiteral("tallomir-asking");
};

// What Qt says on its own while a later start asks (its D-Bus thread's
// notes on a call that timed out) is no answer: the start prints only its own.
void QuietQt(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

std::optional<Answer> Ask(const QDBusConnection& bus, const std::string& key, const Request& request,
                          InstanceChannel::Silence& silence)
{
    if (!bus.isConnected())
        return std::nullopt;
    QDBusMessage call = QDBusMessage::createMethodCall(ServiceFor(key), kPath, kInterface, kHandle);
    const std::string text = EncodeRequest(request);
    call << QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    const QDBusMessage reply = bus.call(call, QDBus::Block, InstanceChannel::kAnswerTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage) {
        // No owner of the name (or one gone meanwhile) is no player; no reply
        // is a player that did not answer; a bus that went away is no channel.
        const QString error = reply.errorName();
        if (error == QLatin1String("org.freedesktop.DBus.Error.NoReply") ||
            error == QLatin1String("org.freedesktop.DBus.Error.Timeout"))
            silence = InstanceChannel::Silence::NoAnswer;
        else if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                 error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner"))
            silence = InstanceChannel::Silence::NoPlayer;
        return std::nullopt;
    }
    const QByteArray bytes = reply.arguments().value(0).toByteArray();
    return DecodeAnswer(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

} // namespace

std::optional<Answer> InstanceChannel::HandOver(const std::string& key, const Request& request, Silence& silence)
{
    silence = Silence::NoChannel;
    if (!SessionBusIsThere())
        return std::nullopt;
    const QtMessageHandler previous = qInstallMessageHandler(QuietQt);
    // Asked before the toolkit starts (--status from a terminal without a
    // display), Qt's D-Bus still wants an application object.
    std::optional<QCoreApplication> core;
    static int argc = 1;
    static char name[] = "tallomir";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        core.emplace(argc, argv);
    std::optional<Answer> answer;
    {
        const AskingConnection asking;
        answer = Ask(asking.bus, key, request, silence);
    }
    qInstallMessageHandler(previous);
    return answer;
}
