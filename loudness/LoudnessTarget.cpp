#include "LoudnessTarget.h"

#include "RegularFile.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

// A target file is a line or two; anything far larger is not one.
constexpr size_t kMaxFileBytes = 256;

// Up to max + 1 bytes of the file, so that one too large shows as such;
// false when it cannot be opened as a regular file or read.
bool ReadSmallFile(const std::filesystem::path& path, size_t max, std::string& text)
{
    std::string reason;
    const FileHandle file = OpenRegularFile(path, FileAccess::Read, reason);
    if (!file)
        return false;
    text.resize(max + 1);
    const size_t got = std::fread(text.data(), 1, text.size(), file.get());
    if (std::ferror(file.get()))
        return false;
    text.resize(got);
    return true;
}

// The file's text as a notepad may have saved it: a UTF-8 mark, or UTF-16
// with its mark in either byte order. A target is ASCII, so a wider
// character only has to stay one that no target holds.
std::string TextOf(std::string bytes)
{
    const auto starts = [&](std::string_view mark) { return bytes.rfind(mark, 0) == 0; };
    if (starts("\xEF\xBB\xBF"))
        return bytes.substr(3);
    const bool little = starts("\xFF\xFE");
    if (!little && !starts("\xFE\xFF"))
        return bytes;
    std::string text;
    for (size_t i = 2; i < bytes.size(); i += 2) {
        if (i + 1 == bytes.size()) {
            text += '?';  // half a character
            break;
        }
        const unsigned char first = static_cast<unsigned char>(bytes[i]);
        const unsigned char second = static_cast<unsigned char>(bytes[i + 1]);
        const unsigned unit = little ? (second << 8 | first) : (first << 8 | second);
        text += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return text;
}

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
    std::string bytes;
    if (!ReadSmallFile(path, kMaxFileBytes, bytes)) {
        result.problem = std::string(kTargetFileName) + " cannot be read";
        return result;
    }
    const std::optional<double> lufs = bytes.size() > kMaxFileBytes ? std::nullopt : ParseTargetLufs(TextOf(bytes));
    if (!lufs) {
        result.problem = std::string(kTargetFileName) + " holds no target between -70 and 0 LUFS";
        return result;
    }
    result.kind = FolderTarget::Kind::Target;
    result.lufs = *lufs;
    return result;
}
