// The POSIX part of the file facility: where a user's own files go.

#include "Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

// Sets or unsets an environment variable for the test's span.
class ScopedEnv {
public:
    // The old value is copied into a string because setenv may invalidate the pointer getenv
    // returned. The name is kept as a bare pointer and must outlive the object, as a literal does.
    ScopedEnv(const char* name, const char* value) : name(name)
    {
        if (const char* old = std::getenv(name))
            saved = old;
        Set(value);
    }
    // A variable that was unset before is unset again, not left set to an empty text.
    ~ScopedEnv() { Set(saved ? saved->c_str() : nullptr); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void Set(const char* value) { value ? setenv(name, value, 1) : unsetenv(name); }

    const char* name;
    std::optional<std::string> saved;
};

TEST(UserFilesFolder, FollowsXdgDataHomeAndFallsBackToTheHomeFolder)
{
    struct Case { const char* xdg; const char* home; const char* expected; };
    const Case cases[] = {
        {"/data", "/home/ana", "/data"},
        {nullptr, "/home/ana", "/home/ana/.local/share"},
        {"", "/home/ana", "/home/ana/.local/share"},
        {"relative/data", "/home/ana", "/home/ana/.local/share"},
        {nullptr, nullptr, ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // Both guards end with each pass, so every row starts from the original environment.
        const ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
        const ScopedEnv home("HOME", c.home);
        std::string missing;
        const std::string where = std::string(c.xdg ? c.xdg : "(unset)") + " / " + (c.home ? c.home : "(unset)");
        EXPECT_EQ(UserFilesFolder(missing).string(), c.expected) << where;
        // The message must be filled exactly when no folder is expected: a found folder leaves it
        // empty.
        EXPECT_EQ(missing.empty(), c.expected[0] != '\0') << where << ": " << missing;
    }
}

} // namespace
