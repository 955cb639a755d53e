#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/error_numbers.h"

// File operations for the design files. Failures come back as the platform's
// error conditions (platform/error_numbers.h), PlatformError::None meaning
// success.

// Whether name is a base name followed by the extension, in any case.
bool hasExtension(std::string_view name, std::string_view extension);

struct DirectoryEntry {
    std::string baseName;  // the name without the extension
    bool isDirectory = false;
};

struct DirectoryListing {
    PlatformError error = PlatformError::None;
    std::vector<DirectoryEntry> entries;  // in the order the directory gives them
};

// The entries named by prefix followed by "*" and the extension. The prefix
// is used exactly as typed: up to its last "/" it names the directory (the
// current one when it has none), the rest must begin the name. The extension
// matches regardless of case.
DirectoryListing listMatching(const std::string& prefix, std::string_view extension);

// Which file a path reaches: the device and inode of an existing file, or,
// for a file yet to be made, those of its directory and the name in it.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t inode = 0;
    std::string newName;  // empty for an existing file
    bool operator==(const FileIdentity&) const = default;
};

// The file that path reaches once its symbolic links are followed; nothing
// when neither the file nor its directory exists.
std::optional<FileIdentity> fileIdentity(const std::string& path);

struct FileText {
    PlatformError error = PlatformError::None;
    std::string text;
    bool truncated = false;  // the file holds more than the bytes read
    FileIdentity identity;   // the file that was read
};

// Which files a read accepts.
enum class FileKind {
    RegularOnly,  // anything else (a FIFO, a device, a directory) is an access error
    Any,          // pipes and devices too, e.g. a key script from a shell's process substitution
};

// Reads at most maxBytes of the file at path. The open never waits (a FIFO
// without a writer does not block a RegularOnly read), and memory stays
// bounded by maxBytes whatever the file claims or holds.
FileText readFileUpTo(const std::string& path, size_t maxBytes, FileKind kind);

// Reads at most maxBytes of the regular file stem + extension. When no such
// file exists but the directory holds stem with the extension in another
// case (NAME.QD for ".qd"), that file is read; of several, the first in byte
// order of names.
FileText readFileAnyExtensionCase(const std::string& stem, std::string_view extension, size_t maxBytes);

// Replaces the file at path with contents, or leaves it as it was: the text
// goes to a temporary file in the same directory, is flushed to the disk and
// then renamed over the target. A symbolic link is followed and the file it
// names is replaced; an existing file that is not a regular file, or that
// has no write permission, is left alone (PlatformError::PathAccessError).
PlatformError replaceFileAtomically(const std::string& path, std::string_view contents);

// The two halves of replaceFileAtomically, for files that are replaced
// together: stage each, then commit them all, or discard them all when one
// cannot be staged.
struct StagedFile {
    std::string target;     // the file it replaces, links followed
    std::string temporary;  // the new contents, flushed to the disk
};
// Writes contents to a temporary beside the file that path reaches, with
// the checks and errors of replaceFileAtomically; nothing is left on failure.
PlatformError stageReplacement(const std::string& path, std::string_view contents, StagedFile& staged);
// Renames the temporary over its target; on failure the temporary is removed.
PlatformError commitReplacement(const StagedFile& staged);
// Removes the temporary; the target stays as it was.
void discardReplacement(const StagedFile& staged);

// Writes all of contents to an open descriptor and flushes it to the disk.
PlatformError writeAndSync(int fd, std::string_view contents);

// The error condition for an errno value of a failed operation.
PlatformError fileErrorFor(int osError);
