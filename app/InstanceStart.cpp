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

} // namespace

// A player that takes a request and does not answer may be showing a box
// nobody closes: the request is not sent again.
const Answer kNoAnswer{1, "tallomir: the player in this folder does not answer\n"};

int AskPlayer(const Request& request)
{
    bool noPlayer = true;
    const std::optional<Answer> answer =
        InstanceChannel::HandOver(InstanceKey(std::filesystem::current_path()), request, noPlayer);
    return Report(answer ? *answer : noPlayer ? NoPlayerAnswer(request) : kNoAnswer);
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
        bool noPlayer = true;
        if (const std::optional<Answer> answer = InstanceChannel::HandOver(key, request, noPlayer))
            return Report(*answer);
        if (!noPlayer)
            break;
    }
    return Report(kNoAnswer);
}
