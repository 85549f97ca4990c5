#include "FindFile.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

bool FindFile::Search(const std::string& pattern)
{
    Close();
    const size_t slash = pattern.find_last_of('/');
    folder = slash == std::string::npos ? std::string(".") : pattern.substr(0, slash + 1);
    wildcard = slash == std::string::npos ? pattern : pattern.substr(slash + 1);
    dir = opendir(folder.c_str());
    if (!dir)
        return false;
    return Next();
}

bool FindFile::Next()
{
    found = false;
    if (!dir)
        return false;
    while (const dirent* entry = readdir(static_cast<DIR*>(dir))) {
        name = entry->d_name;
        if (!Match())
            continue;
        directory = entry->d_type == DT_DIR;
        // The listing tells the type of most entries; only links (a link to a
        // folder counts as a folder) and file systems that do not say need a stat.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat st {};
            const std::string path = folder + "/" + name;
            directory = stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        }
        found = true;
        return true;
    }
    Close();
    return false;
}

bool FindFile::Match()
{
    // Hidden entries match "*" too; the program takes hidden files and folders.
    return fnmatch(wildcard.c_str(), name.c_str(), 0) == 0;
}

bool FindFile::IsFolder() const
{
    return found && directory && name != "." && name != "..";
}

void FindFile::Close()
{
    if (dir)
        closedir(static_cast<DIR*>(dir));
    dir = nullptr;
}
