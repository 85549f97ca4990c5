#include "InstanceStart.h"

#include "CommandLine.h"

#include <filesystem>

namespace {

// A player that ends while a later start asks frees its name: the later
// start takes it then. A few rounds settle any such race.
constexpr int kClaims = 3;

int Report(const Answer& answer)
{
    // No player at --status is an answer like any other, for the output.
    if (!answer.text.empty())
        AnswerCommandLine(answer.text, answer.exitCode != 0 && answer.exitCode != kNoPlayerStatus);
    return answer.exitCode;
}

// A player answers at once, a box standing or not: one that takes a request
// and does not answer is frozen, and the request is not sent again.
const Answer kNoAnswer{1, "tallomir: the player in this folder does not answer\n"};
const Answer kNoChannel{kNoChannelStatus,
                        "tallomir: the session bus cannot be reached: no way to ask the player in this folder\n"};

Answer ForSilence(InstanceChannel::Silence silence, const Request& request)
{
    switch (silence) {
    case InstanceChannel::Silence::NoPlayer:
        return NoPlayerAnswer(request);
    case InstanceChannel::Silence::NoAnswer:
        return kNoAnswer;
    case InstanceChannel::Silence::NoChannel:
        break;
    }
    return kNoChannel;
}

} // namespace

int AskPlayer(const Request& request)
{
    InstanceChannel::Silence silence = InstanceChannel::Silence::NoPlayer;
    const std::optional<Answer> answer =
        InstanceChannel::HandOver(InstanceKey(std::filesystem::current_path()), request, silence);
    return Report(answer ? *answer : ForSilence(silence, request));
}

std::optional<int> SettleInstance(const Request& request, std::unique_ptr<InstanceChannel>& channel)
{
    if (!MayBecomePlayer(request))
        return AskPlayer(request);
    const std::string key = InstanceKey(std::filesystem::current_path());
    for (int round = 0; round < kClaims; ++round) {
        channel = std::make_unique<InstanceChannel>(key);
        if (channel->Result() == InstanceChannel::Claim::Player)
            return std::nullopt;
        if (channel->Result() == InstanceChannel::Claim::NoChannel) {
            channel.reset();
            return std::nullopt;
        }
        channel.reset();
        InstanceChannel::Silence silence = InstanceChannel::Silence::NoPlayer;
        if (const std::optional<Answer> answer = InstanceChannel::HandOver(key, request, silence))
            return Report(*answer);
        if (silence != InstanceChannel::Silence::NoPlayer)
            break;
    }
    return Report(kNoAnswer);
}
