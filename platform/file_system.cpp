#include "platform/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

namespace {

bool endsWithIgnoringCase(std::string_view name, std::string_view tail) {
    if (name.size() < tail.size()) return false;
    const std::string_view end = name.substr(name.size() - tail.size());
    return std::equal(end.begin(), end.end(), tail.begin(), [](char a, char b) {
        const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        return lower(a) == lower(b);
    });
}

// A path with a NUL in it cannot reach the operating system intact.
bool holdsNul(std::string_view path) { return path.find('\0') != std::string_view::npos; }

struct SplitPath {
    std::string directory;  // "." when the path names none
    std::string name;
};

SplitPath splitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The path of another name in the directory of a split path: the name alone
// for the current directory, whose "." must not run into it.
std::string besideIn(const SplitPath& path, std::string_view name) {
    return (path.directory == "." ? std::string() : path.directory) + std::string(name);
}

FileIdentity identityOf(const struct stat& info, std::string newName = {}) {
    return {static_cast<uint64_t>(info.st_dev), static_cast<uint64_t>(info.st_ino), std::move(newName)};
}

bool isDirectoryEntry(const std::string& directory, const dirent* entry) {
    if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return entry->d_type == DT_DIR;
    struct stat info {};
    const std::string full = directory + "/" + entry->d_name;
    return stat(full.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A failed open of a file: ENOENT means the file is missing only when its
// directory exists.
PlatformError openErrorFor(int osError, const std::string& path) {
    if (osError != ENOENT) return fileErrorFor(osError);
    struct stat info {};
    const std::string directory = splitPath(path).directory;
    if (stat(directory.c_str(), &info) != 0) return fileErrorFor(errno);
    return S_ISDIR(info.st_mode) ? PlatformError::FileNotFound : PlatformError::PathNotFound;
}

FileText readOpenFile(int fd, size_t maxBytes) {
    FileText result;
    char buffer[4096];
    while (result.text.size() <= maxBytes) {
        // One byte past the limit tells a file that holds more.
        const size_t wanted = std::min(sizeof buffer, maxBytes + 1 - result.text.size());
        const ssize_t got = read(fd, buffer, wanted);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return {fileErrorFor(errno), {}, false, {}};
        }
        result.text.append(buffer, static_cast<size_t>(got));
    }
    if (result.text.size() > maxBytes) {
        result.text.resize(maxBytes);
        result.truncated = true;
    }
    return result;
}

// Follows a chain of symbolic links to the path of the file it ends at,
// which need not exist yet. A loop, or a link that cannot be read, leaves
// the last path reached (the rename then fails on it or replaces it).
std::string followLinks(std::string path) {
    constexpr int MAX_LINKS = 40;  // the system's own limit for a path
    for (int hop = 0; hop < MAX_LINKS; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        const ssize_t length = readlink(path.c_str(), target.data(), target.size());
        if (length < 0 || static_cast<size_t>(length) >= target.size()) return path;
        target.resize(static_cast<size_t>(length));
        const size_t slash = path.rfind('/');
        path = (target.starts_with('/') || slash == std::string::npos) ? target : path.substr(0, slash + 1) + target;
    }
    return path;
}

// An existing file that a save may replace: a regular file that grants the
// writing of it (some write permission bit, even for the superuser).
PlatformError replaceableFileError(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return PlatformError::None;  // a new file
    if (!S_ISREG(info.st_mode)) return PlatformError::PathAccessError;
    if ((info.st_mode & 0222) == 0 || access(path.c_str(), W_OK) != 0) return PlatformError::PathAccessError;
    return PlatformError::None;
}

// The mode a new file gets from the process's file-creation mask.
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

bool hasExtension(std::string_view name, std::string_view extension) {
    return name.size() > extension.size() && endsWithIgnoringCase(name, extension);
}

PlatformError fileErrorFor(int osError) {
    switch (osError) {
        case ENOENT:
        case ENOTDIR: return PlatformError::PathNotFound;
        case EIO:
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM: return PlatformError::DriveNotReady;
        default: return PlatformError::PathAccessError;  // EACCES, EPERM, EROFS, EISDIR, ENOSPC and the rest
    }
}

FileText readFileUpTo(const std::string& path, size_t maxBytes, FileKind kind) {
    if (holdsNul(path)) return {PlatformError::PathAccessError, {}, false, {}};
    const int nonBlocking = kind == FileKind::RegularOnly ? O_NONBLOCK : 0;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | nonBlocking);
    if (fd < 0) return {openErrorFor(errno, path), {}, false, {}};
    struct stat info {};
    FileText result;
    if (fstat(fd, &info) != 0) {
        result.error = fileErrorFor(errno);
    } else if (kind == FileKind::RegularOnly && !S_ISREG(info.st_mode)) {
        result.error = PlatformError::PathAccessError;
    } else {
        result = readOpenFile(fd, maxBytes);
        result.identity = identityOf(info);
    }
    close(fd);
    return result;
}

DirectoryListing listMatching(const std::string& prefix, std::string_view extension) {
    if (holdsNul(prefix)) return {PlatformError::PathAccessError, {}};
    const SplitPath pattern = splitPath(prefix);
    DIR* directory = opendir(pattern.directory.c_str());
    if (directory == nullptr) return {fileErrorFor(errno), {}};
    DirectoryListing listing;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(directory);
        if (entry == nullptr) {
            if (errno != 0) listing = {fileErrorFor(errno), {}};
            break;
        }
        const std::string_view name = entry->d_name;
        // A name that is only the extension has no base name to type.
        if (!name.starts_with(pattern.name) || !hasExtension(name, extension)) continue;
        listing.entries.push_back(
            {std::string(name.substr(0, name.size() - extension.size())), isDirectoryEntry(pattern.directory, entry)});
    }
    closedir(directory);
    if (listing.error == PlatformError::None && listing.entries.empty()) listing.error = PlatformError::FileNotFound;
    return listing;
}

FileText readFileAnyExtensionCase(const std::string& stem, std::string_view extension, size_t maxBytes) {
    const std::string exact = stem + std::string(extension);
    FileText result = readFileUpTo(exact, maxBytes, FileKind::RegularOnly);
    if (result.error != PlatformError::FileNotFound) return result;

    const SplitPath wanted = splitPath(exact);
    const std::string base = wanted.name.substr(0, wanted.name.size() - extension.size());
    DIR* directory = opendir(wanted.directory.c_str());
    if (directory == nullptr) return result;
    std::vector<std::string> candidates;
    while (const dirent* entry = readdir(directory)) {
        const std::string_view name = entry->d_name;
        if (name.size() == wanted.name.size() && name.starts_with(base) && endsWithIgnoringCase(name, extension))
            candidates.emplace_back(name);
    }
    closedir(directory);
    if (candidates.empty()) return result;
    std::sort(candidates.begin(), candidates.end());
    return readFileUpTo(besideIn(wanted, candidates.front()), maxBytes, FileKind::RegularOnly);
}

PlatformError writeAndSync(int fd, std::string_view contents) {
    while (!contents.empty()) {
        const ssize_t written = write(fd, contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return fileErrorFor(errno);
        }
        contents.remove_prefix(static_cast<size_t>(written));
    }
    if (fsync(fd) != 0) return fileErrorFor(errno);
    return PlatformError::None;
}

std::optional<FileIdentity> fileIdentity(const std::string& typedPath) {
    if (holdsNul(typedPath)) return std::nullopt;
    const std::string path = followLinks(typedPath);
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) return identityOf(info);
    const SplitPath split = splitPath(path);
    if (split.name.empty() || stat(split.directory.c_str(), &info) != 0) return std::nullopt;
    return identityOf(info, split.name);
}

PlatformError stageReplacement(const std::string& typedPath, std::string_view contents, StagedFile& staged) {
    if (holdsNul(typedPath)) return PlatformError::PathAccessError;
    if (splitPath(typedPath).name.empty()) return PlatformError::PathAccessError;
    const std::string path = followLinks(typedPath);
    const SplitPath target = splitPath(path);
    if (target.name.empty()) return PlatformError::PathAccessError;
    if (const PlatformError error = replaceableFileError(path); error != PlatformError::None) return error;

    // A short hidden name beside the target, so that it fits wherever the
    // target's name does and never matches a listing.
    std::string temporary = besideIn(target, ".qd-XXXXXX");
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return fileErrorFor(errno);

    // The replacement keeps the permissions of the file it replaces.
    struct stat old {};
    const mode_t mode = (stat(path.c_str(), &old) == 0) ? static_cast<mode_t>(old.st_mode & 07777) : newFileMode();
    PlatformError error = (fchmod(fd, mode) == 0) ? PlatformError::None : fileErrorFor(errno);
    if (error == PlatformError::None) error = writeAndSync(fd, contents);
    if (close(fd) != 0 && error == PlatformError::None) error = fileErrorFor(errno);
    if (error != PlatformError::None) {
        unlink(temporary.c_str());
        return error;
    }
    staged = {path, temporary};
    return PlatformError::None;
}

PlatformError commitReplacement(const StagedFile& staged) {
    if (rename(staged.temporary.c_str(), staged.target.c_str()) != 0) {
        const PlatformError error = fileErrorFor(errno);
        discardReplacement(staged);
        return error;
    }
    // Make the rename itself durable; a directory that cannot be synced does not undo the save.
    const int directoryFd = open(splitPath(staged.target).directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd >= 0) {
        fsync(directoryFd);
        close(directoryFd);
    }
    return PlatformError::None;
}

void discardReplacement(const StagedFile& staged) { unlink(staged.temporary.c_str()); }

PlatformError replaceFileAtomically(const std::string& path, std::string_view contents) {
    StagedFile staged;
    const PlatformError error = stageReplacement(path, contents, staged);
    return error == PlatformError::None ? commitReplacement(staged) : error;
}
