/*
 * Turns the options of a later start into a request, and carries requests and answers as short
 * texts between that start and the folder's player. In both texts the first line is the fixed
 * part, a command word or an exit code, and what follows the first line feed is free text. The
 * decoders return nothing for a text they do not recognise, so a caller has to check before use.
 * The folder's key is computed here as well, and both sides must derive it the same way to meet.
 * The functions share only a constant table, so they may be called in any order.
 */
#include "Instance.h"

#include "Utf8.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace {

struct CommandWord {
    Command command;
    const char* word;
};

// The one table both ends read: the request names its command by its word.
constexpr std::array<CommandWord, 6> kCommands{{
    {Command::Show, "show"},
    {Command::Nothing, "nothing"},
    {Command::Run, "run"},
    {Command::Stop, "stop"},
    {Command::Toggle, "toggle"},
    {Command::Status, "status"},
}};

// Splits "HEAD\nREST"; without a line feed the rest is absent.
std::pair<std::string_view, std::optional<std::string_view>> SplitFirstLine(std::string_view text)
{
    const size_t feed = text.find('\n');
    // No line feed and an empty rest are different results: "run" gives no rest, while "run\n"
    // gives an empty one. Both decoders rely on the difference.
    if (feed == std::string_view::npos)
        return {text, std::nullopt};
    return {text.substr(0, feed), text.substr(feed + 1)};
}

} // namespace

Request RequestFor(const Options& options)
{
    Request request;
    request.templateName = options.templateName;
    // The order of the tests is the precedence when several options are given: --status with --run
    // becomes Status, which never makes a player. With none of these options the request keeps its
    // default, Show.
    if (options.status)
        request.command = Command::Status;
    else if (options.stop)
        request.command = Command::Stop;
    else if (options.toggle)
        request.command = Command::Toggle;
    else if (options.run)
        request.command = Command::Run;
    else if (options.hidden || options.templateName || options.awakeAt)
        request.command = Command::Nothing;
    return request;
}

bool MayBecomePlayer(const Request& request)
{
    return request.command != Command::Stop && request.command != Command::Status;
}

std::string EncodeRequest(const Request& request)
{
    std::string text;
    for (const CommandWord& entry : kCommands) {
        if (entry.command == request.command)
            text = entry.word;
    }
    // Run with the template "while asleep" travels as "run\nwhile asleep". Only the first line
    // feed splits the text again, so a name that contains one arrives whole.
    if (request.templateName)
        text += "\n" + *request.templateName;
    return text;
}

std::optional<Request> DecodeRequest(std::string_view text)
{
    const auto [word, name] = SplitFirstLine(text);
    for (const CommandWord& entry : kCommands) {
        if (word != entry.word)
            continue;
        Request request{entry.command, std::nullopt};
        if (name) {
            // A line feed promises a name, so "run\n" is refused as a whole rather than run
            // without a template.
            if (name->empty())
                return std::nullopt;
            request.templateName = std::string(*name);
        }
        return request;
    }
    return std::nullopt;
}

std::string EncodeAnswer(const Answer& answer) { return std::to_string(answer.exitCode) + "\n" + answer.text; }

std::optional<Answer> DecodeAnswer(std::string_view text)
{
    const auto [code, rest] = SplitFirstLine(text);
    // These checks keep std::stoi from throwing: it gets one to three digits, never an empty text,
    // a sign or a number too large. An exit code must therefore lie between 0 and 999 to survive
    // the trip. "0\n" is a valid answer with empty text, "0" alone is not.
    if (!rest || code.empty() || code.size() > 3 || code.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    return Answer{std::stoi(std::string(code)), std::string(*rest)};
}

Answer NoPlayerAnswer(const Request&) { return {kNoPlayerStatus, "no player runs in this folder\n"}; }

std::string InstanceKey(const std::filesystem::path& folder)
{
    std::error_code error;
    // Resolving links makes two paths to one folder give one key. It fails for a folder that
    // cannot be resolved, and the absolute path with its dots removed then has to do.
    std::filesystem::path real = std::filesystem::canonical(folder, error);
    if (error)
        real = std::filesystem::absolute(folder, error).lexically_normal();
    const std::u8string name = real.generic_u8string();
    std::string bytes(name.begin(), name.end());
#ifdef _WIN32
    // One folder, however its name is capitalised.
    for (char& c : bytes) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
#endif
    // FNV-1a: a name of fixed length whatever the path's, made of characters
    // every channel's names allow.
    uint64_t hash = 14695981039346656037ull;
    // Read as unsigned: a negative char, as in a UTF-8 name, would be sign-extended and change the
    // upper bits of the hash too.
    for (const unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    // Sixteen hex digits, padded with zeros, and the closing null.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

std::string LocalTimeText(std::time_t when)
{
    std::tm local{};
#ifdef _WIN32
    // The Windows call takes the result first and the time second, the reverse of localtime_r
    // below.
    localtime_s(&local, &when);
#else
    localtime_r(&when, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}
