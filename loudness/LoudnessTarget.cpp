#include "LoudnessTarget.h"

#include <filesystem>
#include <fstream>

namespace {

// A target file is a line or two; anything far larger is not one.
constexpr std::streamsize kMaxFileBytes = 256;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool EndsWithUnit(std::string_view s)
{
    if (s.size() < 4)
        return false;
    const std::string_view unit = s.substr(s.size() - 4);
    const char* lufs = "lufs";
    for (size_t i = 0; i < 4; ++i) {
        const char c = unit[i] >= 'A' && unit[i] <= 'Z' ? static_cast<char>(unit[i] - 'A' + 'a') : unit[i];
        if (c != lufs[i])
            return false;
    }
    return true;
}

}  // namespace

std::optional<double> ParseTargetLufs(std::string_view text)
{
    std::string_view s = Trim(text);
    if (EndsWithUnit(s))
        s = Trim(s.substr(0, s.size() - 4));
    // Plain decimal only: no hex, exponent, infinity or NaN that strtod would take.
    if (s.empty() || s.size() > 16)
        return std::nullopt;
    bool digit = false;
    bool point = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9')
            digit = true;
        else if (c == '.' && !point)
            point = true;
        else if (!((c == '-' || c == '+') && i == 0))
            return std::nullopt;
    }
    if (!digit)
        return std::nullopt;
    // Parsed by hand so that no locale's decimal comma gets in the way.
    double value = 0;
    double scale = 1;
    bool fraction = false;
    for (const char c : s) {
        if (c == '.') {
            fraction = true;
        } else if (c >= '0' && c <= '9') {
            if (fraction) {
                scale /= 10;
                value += (c - '0') * scale;
            } else {
                value = value * 10 + (c - '0');
            }
        }
    }
    if (s.front() == '-')
        value = -value;
    if (value < kLowestTargetLufs || value > kHighestTargetLufs)
        return std::nullopt;
    return value;
}

FolderTarget ReadFolderTarget(const std::filesystem::path& folder)
{
    FolderTarget result;
    const std::filesystem::path path = folder / kTargetFileName;
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return result;
    result.kind = FolderTarget::Kind::Bad;
    std::ifstream in(path, std::ios::binary);
    std::string text(static_cast<size_t>(kMaxFileBytes) + 1, '\0');
    if (in)
        in.read(text.data(), kMaxFileBytes + 1);
    if (!in && !in.eof()) {
        result.problem = std::string(kTargetFileName) + " cannot be read";
        return result;
    }
    text.resize(static_cast<size_t>(in.gcount()));
    const std::optional<double> lufs =
        text.size() > static_cast<size_t>(kMaxFileBytes) ? std::nullopt : ParseTargetLufs(text);
    if (!lufs) {
        result.problem = std::string(kTargetFileName) + " holds no target between -70 and 0 LUFS";
        return result;
    }
    result.kind = FolderTarget::Kind::Target;
    result.lufs = *lufs;
    return result;
}
