#include "platform/stray_temporaries.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <string_view>

namespace {

constexpr std::string_view TEMPORARY_PREFIX = ".qd-";  // as mkostemp's template in replaceFileAtomically
constexpr size_t TEMPORARY_SUFFIX_LENGTH = 6;           // mkostemp's XXXXXX
constexpr time_t STRAY_AGE_SECONDS = 60;               // a Save writes and renames within a second

bool isLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isTemporaryName(std::string_view name) {
    if (name.size() != TEMPORARY_PREFIX.size() + TEMPORARY_SUFFIX_LENGTH || !name.starts_with(TEMPORARY_PREFIX))
        return false;
    const std::string_view suffix = name.substr(TEMPORARY_PREFIX.size());
    return std::all_of(suffix.begin(), suffix.end(), isLetterOrDigit);
}

}  // namespace

void removeStrayTemporaries(const std::string& directory) {
    DIR* folder = opendir(directory.c_str());
    if (folder == nullptr) return;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(folder)) {
        if (!isTemporaryName(entry->d_name)) continue;
        const std::string path = directory + "/" + entry->d_name;
        struct stat info {};
        // lstat: a link of that name is not the program's own file, nor is what it names.
        if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (now - info.st_mtime > STRAY_AGE_SECONDS) unlink(path.c_str());
    }
    closedir(folder);
}
