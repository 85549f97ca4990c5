#pragma once
// The channel between the player of a folder and a later start there: the
// name that makes a player the only one (a well-known name on the session
// bus on Linux, a named mutex and a message-only window on Windows), and the
// request and answer that pass over it.

#include "Instance.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

class InstanceChannel {
public:
    enum class Claim {
        Player,     // the name is ours: this start is the folder's player
        Taken,      // another start holds it: hand the request over
        NoChannel,  // nothing to take a name on (no session bus): play alone
    };

    // Takes the folder's name at once, before any window is built, so that
    // of two starts at the same moment exactly one becomes the player.
    explicit InstanceChannel(const std::string& key);
    ~InstanceChannel();
    InstanceChannel(const InstanceChannel&) = delete;
    InstanceChannel& operator=(const InstanceChannel&) = delete;

    Claim Result() const { return claim; }

    // The player answers requests from now on; those that came while its
    // window was built wait until then. The handler runs on the GUI thread,
    // where post puts it, and answers through the reply, once.
    using Reply = std::function<void(const Answer&)>;
    using Handler = std::function<void(const Request&, Reply)>;
    using Post = std::function<void(std::function<void()>)>;
    void Serve(Handler handler, Post post);

    // Why a later start got no answer.
    enum class Silence {
        NoPlayer,   // none runs there (it may have ended meanwhile)
        NoAnswer,   // one runs and did not answer in time: frozen
        NoChannel,  // the channel cannot be reached (no session bus, or a gone one)
    };
    // A player answers within a second, a box standing or not: one that does
    // not answer within this is frozen, and is said to be so within 5 s.
    static constexpr int kAnswerTimeoutMs = 4000;

    // A later start: the answer of the folder's player, or nothing when no
    // player answered, and silence says why.
    static std::optional<Answer> HandOver(const std::string& key, const Request& request, Silence& silence);

private:
    struct Endpoint;
    Claim claim = Claim::NoChannel;
    std::unique_ptr<Endpoint> endpoint;
};
