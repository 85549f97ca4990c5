// Opening a file by name: only a regular file is opened, and nothing in a
// file's place makes the open wait.

#include "RegularFile.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(RegularFile, RefusesWhatIsNotAFileWithoutWaiting)
{
    const TempDir dir;
    const fs::path folder = dir.Path();
    ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0600), 0);
    fs::create_directory(folder / "folder");
    fs::create_symlink(folder / "fifo", folder / "link to fifo");
    // A socket gets its entry in the folder when bind gives it a path, so there is no need to
    // listen or connect.
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = (folder / "socket").string();
    // Strictly less leaves at least one zero byte of the cleared sun_path behind the copied name,
    // so the path stays terminated.
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

    struct Case {
        fs::path path;
        FileAccess access;
        const char* reason;
    };
    // The missing file is tried for reading only: Append would create it, as the next test shows.
    const Case cases[] = {
        // Without the guard the first two would hang the test until its limit.
        {folder / "fifo", FileAccess::Read, kNotRegularFile},
        {folder / "link to fifo", FileAccess::Read, kNotRegularFile},
        {"/dev/null", FileAccess::Read, kNotRegularFile},
        {"/dev/full", FileAccess::Append, kNotRegularFile},
        {folder / "folder", FileAccess::Read, kNotRegularFile},
        {folder / "folder", FileAccess::Append, kNotRegularFile},
        {folder / "socket", FileAccess::Read, kNotRegularFile},
        // A FIFO without a reader refuses a writer at once.
        {folder / "fifo", FileAccess::Append, kNotRegularFile},
        {folder / "missing", FileAccess::Read, "No such file or directory"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so that a reason left by the case before cannot pass for
        // this one's.
        std::string reason;
        EXPECT_FALSE(OpenRegularFile(c.path, c.access, reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
    }
    close(sock);
}

TEST(RegularFile, ReadsAndAppendsThroughALinkAndMakesAMissingFile)
{
    const TempDir dir;
    const fs::path folder = dir.Path();
    std::ofstream(folder / "target") << "one\n";
    // A relative target is resolved from the link's own folder, not from the working directory, so
    // the link leads to the file written above.
    fs::create_symlink("target", folder / "link");
    std::string reason;
    {
        // The inner block ends the handle before the file is read back below: the added line may
        // sit in stdio's buffer until the stream is closed.
        const FileHandle file = OpenRegularFile(folder / "link", FileAccess::Append, reason);
        ASSERT_TRUE(file) << reason;
        std::fputs("two\n", file.get());
    }
    {
        const FileHandle file = OpenRegularFile(folder / "new", FileAccess::Append, reason);
        ASSERT_TRUE(file) << reason;
        // A plain blocking descriptor once open: stdio sees no EAGAIN.
        EXPECT_EQ(fcntl(fileno(file.get()), F_GETFL) & O_NONBLOCK, 0);
    }
    // symlink_status does not follow links, so the new entry itself has to be the regular file.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(folder / "new")));
    const FileHandle file = OpenRegularFile(folder / "link", FileAccess::Read, reason);
    ASSERT_TRUE(file) << reason;
    char text[16] = {};
    // Asking for 16 bytes and getting 8, four from each line, shows that nothing else was written.
    // The rest of the array stays zero and ends the string for the comparison.
    EXPECT_EQ(std::fread(text, 1, sizeof text, file.get()), 8u);
    EXPECT_STREQ(text, "one\ntwo\n");
}

} // namespace
