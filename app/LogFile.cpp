#include "LogFile.h"

#include "DaySchedule.h"
#include "RegularFile.h"
#include "UserFolders.h"
#include "Utf8.h"

#include <cerrno>
#include <cstring>
#include <optional>

namespace fs = std::filesystem;

namespace {

struct Date {
    int64_t year;
    int month;
    int day;
};

// Days since 1970-01-01 and the proleptic Gregorian calendar, both ways
// (H. Hinnant's algorithms: eras of 400 years, years starting in March).
Date DateOfDay(int64_t z)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {yoe + era * 400 + (month <= 2), month, day};
}

int64_t DayOfDate(Date date)
{
    const int64_t y = date.year - (date.month <= 2);
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (date.month > 2 ? date.month - 3 : date.month + 9) + 2) / 5 + date.day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

int64_t FloorDiv(int64_t a, int64_t b) { return a / b - (a % b < 0); }

// The day of a file named as FileName names it; nothing for any other name.
std::optional<int64_t> DayOfFileName(const std::string& name)
{
    int year = 0;
    int month = 0;
    int day = 0;
    char rest = 0;
    if (name.size() != 14 || std::sscanf(name.c_str(), "%4d-%2d-%2d.lo%c", &year, &month, &day, &rest) != 4 ||
        rest != 'g' || month < 1 || month > 12 || day < 1 || day > 31)
        return std::nullopt;
    const int64_t n = DayOfDate({year, month, day});
    // Only a name FileName would give: no 31 February taken for 3 March.
    if (LogFile::FileName(n) != name)
        return std::nullopt;
    return n;
}

} // namespace

LogFile::LogFile(fs::path folder, std::function<int64_t()> wallMs, std::function<void(const std::string&)> tell,
                 std::string noFolder, std::string player)
    : folder(std::move(folder)), wallMs(std::move(wallMs)), tell(std::move(tell)), noFolder(std::move(noFolder)),
      player(std::move(player))
{
    if (this->player.empty()) {
        std::error_code error;
        this->player = PathText(fs::current_path(error).filename());
    }
}

LogFile::~LogFile()
{
    if (followed)
        followed->Remove(followKey);
}

void LogFile::Follow(Event<const std::string&>& lines)
{
    if (followed)
        followed->Remove(followKey);
    followed = &lines;
    followKey = lines.Add([this](const std::string& line) { Write(line); });
}

LogFile LogFile::ForUser(std::function<void(const std::string&)> tell)
{
    std::string missing;
    fs::path folder = LogFolder(missing);
    return LogFile(std::move(folder), LocalWallMsNow, std::move(tell), std::move(missing));
}

std::string LogFile::FileName(int64_t day)
{
    const Date date = DateOfDay(day);
    char name[32];
    std::snprintf(name, sizeof name, "%04lld-%02d-%02d.log", static_cast<long long>(date.year), date.month,
                  date.day);
    return name;
}

void LogFile::Write(std::string_view text)
{
    const int64_t wall = wallMs();
    const int64_t today = FloorDiv(wall, DaySchedule::kDayMs);
    if (today != day) {
        // A new day's failure is told again: its file has a gap too.
        failureTold = false;
        OpenDay(today, wall);
    } else if (failed && wall >= retryAt) {
        OpenDay(today, wall);
    }
    if (failed || text.empty())
        return;
    const int64_t secondOfDay = (wall - today * DaySchedule::kDayMs) / 1000;
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", static_cast<int>(secondOfDay / 3600),
                  static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60));
    // Checked at every write: a second player may start at any time.
    std::string tag;
    if (OthersWrite(file.get()))
        tag.append("[").append(ReadableName(player)).append("] ");
    std::string lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        lines += stamp;
        lines += tag;
        lines += text.substr(0, end);
        lines += '\n';
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
    // Flushed at every line: what played is on disk even if the program dies.
    if (std::fwrite(lines.data(), 1, lines.size(), file.get()) != lines.size() || std::fflush(file.get()) != 0) {
        Fail(std::strerror(errno), wall);
        return;
    }
    failureTold = false;
}

void LogFile::OpenDay(int64_t today, int64_t wall)
{
    file.reset();
    day = today;
    failed = false;
    if (folder.empty()) {
        Fail(noFolder.empty() ? "no log folder" : noFolder, wall);
        return;
    }
    std::error_code error;
    fs::create_directories(folder, error);
    std::string reason;
    // Never a FIFO or a device in the file's place: an open would wait.
    FileHandle opened = OpenRegularFile(FileOfDay(today), FileAccess::Append, reason);
    if (!opened) {
        Fail(reason, wall);
        return;
    }
    file.reset(opened.release());
    MarkAsWriter(file.get());
    RemoveOldFiles(today);
}

void LogFile::Fail(const std::string& reason, int64_t wall)
{
    file.reset();
    // Set before the view hears of it, as its line comes back here.
    failed = true;
    retryAt = wall + kRetryMs;
    if (failureTold)
        return;
    failureTold = true;
    // Appended piece by piece: GCC 12 warns falsely on the concatenation.
    std::string line = "Can't write the log file";
    if (!folder.empty()) {
        line += ' ';
        line += ReadableName(PathText(FileOfDay(day)));
    }
    line += ": ";
    line += reason;
    line += "; trying again in a minute\n";
    tell(line);
}

void LogFile::RemoveOldFiles(int64_t today) const
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::optional<int64_t> fileDay = DayOfFileName(PathText(it->path().filename()));
        // Only a file this program wrote: never a folder or a link by the name.
        std::error_code typeError;
        if (fileDay && *fileDay <= today - kKeptDays && it->symlink_status(typeError).type() == fs::file_type::regular) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}
