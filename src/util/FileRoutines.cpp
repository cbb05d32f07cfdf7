/*
 * Handles file names, copies, renames and syncs, and puts error numbers into German for the user.
 * Copies are first written beside the target and then renamed over it, so both steps stay in one
 * folder. Simple queries report failure through their return value, while operations that must not
 * fail unnoticed throw filesystem_error. The wrappers around POSIX calls build that exception from
 * errno, which therefore has to survive until it is thrown.
 */
#include "util/FileRoutines.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <filesystem>

namespace wevo {

namespace fs = std::filesystem;

namespace {

bool isDelimiter(char c) {
    return c == '/' || c == '\\';
}

}  // namespace

std::string FileSystemCause(int errorNumber) {
    switch (errorNumber) {
        case ENOSPC:
        case EFBIG:
        case EDQUOT:
            return std::string(DiskFullText);
        case EACCES:
        case EPERM:
            return "Der Zugriff wurde verweigert (schreibgeschützt oder keine Berechtigung).";
        case EROFS:
            return "Der Datenträger ist schreibgeschützt.";
        case ENOENT:
        case ENOTDIR:
            return "Die Datei oder der Ordner ist nicht vorhanden.";
        case ENAMETOOLONG:
            return "Der Dateiname ist zu lang.";
        case EEXIST:
            return "Eine Datei dieses Namens gibt es schon.";
        case EIO:
            return "Beim Lesen oder Schreiben des Datenträgers ist ein Fehler aufgetreten.";
        default:
            return "Fehler des Dateisystems (Nummer " + std::to_string(errorNumber) + ").";
    }
}

std::string FileSystemCause(const std::error_code& error) {
    // The number is read as an errno value, which holds for the generic category and, on POSIX
    // systems, for the system category.
    return FileSystemCause(error.value());
}

std::string ExcludeTrailingDelimiter(std::string_view path) {
    // Removes a single delimiter: "a//" becomes "a/", and "/" becomes empty.
    if (!path.empty() && isDelimiter(path.back())) path.remove_suffix(1);
    return std::string(path);
}

bool ForceDirectories(const std::string& path) {
    std::error_code ec;
    fs::create_directories(fs::path(path), ec);
    // The result of create_directories is not used, because it is also false when the folder
    // already existed. This second question decides and overwrites the error code.
    return fs::is_directory(fs::path(path), ec);
}

std::string ParentFolder(std::string_view path) {
    const std::string p = ExcludeTrailingDelimiter(path);
    const auto cut = p.find_last_of("/\\:");
    // "a/b/" gives "a". A bare name gives an empty text, and so does "/plan", where the delimiter
    // is at position 0.
    return cut == std::string::npos ? std::string() : p.substr(0, cut);
}

bool CopyFileEnsuringFolder(const std::string& source, const std::string& target) {
    if (!fs::exists(fs::path(source))) return false;
    const fs::path to(target);
    if (to.has_parent_path()) fs::create_directories(to.parent_path());
    // For "plan.txt" this is "plan.txt.1.part", or the next free number. Lying in the target's
    // folder, it can be renamed without crossing file systems.
    const fs::path part = UniqueNumberedFileName(target + ".", ".part", true);
    try {
        CopyAsOwnFile(source, part.string());
        fs::rename(part, to);
    } catch (...) {
        // Takes its own error code so that a failed removal does not replace the exception being
        // passed on.
        std::error_code ec;
        fs::remove(part, ec);
        throw;
    }
    return true;
}

void CopyAsOwnFile(const std::string& source, const std::string& target) {
    // copy_file also copies the permission bits; the next step adds read and write for the owner,
    // so 0444 becomes 0644.
    fs::copy_file(fs::path(source), fs::path(target), fs::copy_options::overwrite_existing);
    fs::permissions(fs::path(target), fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::add);
}

bool IsWritable(const std::string& path) {
    // Asks the kernel without opening anything; a missing path gives false as well.
    return ::access(path.c_str(), W_OK) == 0;
}

std::string SafeFileName(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        // "3/4: Plan?" becomes "3_4_ Plan_". The listed characters are all ASCII, so multi-byte
        // characters are not touched.
        if (std::string_view("\\/:*?\"<>|").find(c) != std::string_view::npos) c = '_';
    }
    return out;
}

std::int64_t FileSizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = fs::file_size(fs::path(path), ec);
    return ec ? 0 : static_cast<std::int64_t>(size);
}

std::string UniqueNumberedFileName(const std::string& prefix, const std::string& suffix,
                                   bool numberedOnly) {
    std::error_code ec;
    // With the error code passed in, a failed check does not throw; the name then counts as free.
    // No file is created here.
    if (!numberedOnly && !fs::exists(fs::path(prefix + suffix), ec)) return prefix + suffix;
    for (long n = 1;; ++n) {
        std::string candidate = prefix + std::to_string(n) + suffix;
        if (!fs::exists(fs::path(candidate), ec)) return candidate;
    }
}

namespace {

// Reads errno, so it must be called before anything else can change it.
[[noreturn]] void ThrowFailure(const char* call, const std::string& path) {
    throw fs::filesystem_error(call, fs::path(path),
                               std::error_code(errno, std::generic_category()));
}

// Takes ::fsync or ::syncfs, which share one signature. A read-only descriptor is enough for both,
// so `path` may also be a folder.
void SyncWith(const std::string& path, int (*sync)(int), const char* call) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowFailure(call, path);
    if (sync(fd) != 0) {
        // close may change errno, and the exception must carry the cause of the failed sync.
        const int savedErrno = errno;
        ::close(fd);
        errno = savedErrno;
        ThrowFailure(call, path);
    }
    ::close(fd);
}

}  // namespace

void SyncFile(const std::string& path) {
    SyncWith(path, ::fsync, "fsync");
}

void SyncFileSystemOf(const std::string& path) {
    SyncWith(path, ::syncfs, "syncfs");
}

void TakeOverPermissions(const std::string& source, const std::string& target) {
    struct stat st {};
    if (::stat(source.c_str(), &st) != 0) ThrowFailure("stat", source);
    // The mask drops the file type and keeps the permission, setuid, setgid and sticky bits:
    // 0100640 gives 0640.
    if (::chmod(target.c_str(), st.st_mode & 07777) != 0) ThrowFailure("chmod", target);
}

bool RenameWithoutReplacing(const std::string& from, const std::string& to) {
    // The kernel checks and renames in one step, so a file that appears at the last moment is not
    // replaced.
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno == EEXIST) return false;
    // a file system without the flag: checked first, then renamed
    if (errno != EINVAL) ThrowFailure("rename", from);
    std::error_code ec;
    if (fs::exists(fs::path(to), ec)) return false;
    fs::rename(fs::path(from), fs::path(to));
    return true;
}

}  // namespace wevo
