#pragma once
// One player per folder: a second start in a folder where a player runs hands
// its command line over to that player, which carries it out and answers;
// the second start prints the answer and ends. One command table and one
// parser for every platform; the channel is each platform's (InstanceChannel.h).

#include "Options.h"

#include <ctime>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class Command { Show, Nothing, Run, Stop, Toggle, Status };

struct Request {
    Command command = Command::Show;
    // Chosen before the command is carried out.
    std::optional<std::string> templateName;

    bool operator==(const Request&) const = default;
};

// What a second start asks of the running player: with no option it shows
// the player's window; --hidden asks nothing.
Request RequestFor(const Options& options);
// Whether a start with these options may become the player when none runs:
// --stop and --status only ever speak to one.
bool MayBecomePlayer(const Request& request);

std::string EncodeRequest(const Request& request);
std::optional<Request> DecodeRequest(std::string_view text);

struct Answer {
    int exitCode = 0;
    std::string text;  // printed as it is: on the output for 0, else on the error stream

    bool operator==(const Answer&) const = default;
};

std::string EncodeAnswer(const Answer& answer);
std::optional<Answer> DecodeAnswer(std::string_view text);

// The exit status of --status and --stop where no player runs in the folder.
inline constexpr int kNoPlayerStatus = 3;
// The exit status of a later start that cannot reach the channel to the
// folder's player at all (Linux: no session bus, or one gone), so it cannot
// tell whether one runs.
inline constexpr int kNoChannelStatus = 4;
Answer NoPlayerAnswer(const Request& request);

// A later start's answer while the player shows a box: the request waits for it.
inline constexpr const char* kHeldText = "the player shows a message; the request runs when it is closed\n";
// ... and the answer to the request that opened it.
inline constexpr const char* kBoxOpenedText = "the player shows a message; the request goes on when it is closed\n";

// The name the player of a folder is found by: the same for every path that
// leads there, different for another folder.
std::string InstanceKey(const std::filesystem::path& folder);

// "YYYY-MM-DD HH:MM:SS" in local time.
std::string LocalTimeText(std::time_t when);
