#include "util/WriterLock.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <vector>

#include "util/PrivateFiles.h"

namespace wevo {

namespace {

// A field of the lock's line: commas and semicolons would end it early.
std::string field(std::string text) {
    for (char& c : text) {
        if (c == ',' || c == ';' || c == '\n' || static_cast<unsigned char>(c) < 0x20) c = '_';
    }
    return text;
}

std::string userName() {
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_name) return pw->pw_name;
    const char* user = std::getenv("USER");
    return user ? user : "?";
}

std::string lockLine() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    char time[32];
    std::strftime(time, sizeof time, "%d.%m.%Y %H:%M", &local);
    return field(userName()) + "," + field(HostName()) + "," +
           field(program_invocation_short_name) + "," + std::to_string(::getpid()) + "," + time +
           ";\n";
}

// The fields of a lock's line: user, host, program, process, time.
std::vector<std::string> fieldsOf(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == ';' || c == '\n') break;
        if (c == ',')
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

std::string readAll(int fd) {
    std::string text;
    char buffer[512];
    ssize_t n;
    while ((n = ::pread(fd, buffer, sizeof buffer, static_cast<off_t>(text.size()))) > 0)
        text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

bool writeAll(int fd, const std::string& text) {
    return ::ftruncate(fd, 0) == 0 &&
           ::pwrite(fd, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size());
}

bool sameFile(int fd, const std::string& path) {
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
           open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

FileLocked lockedBy(const std::string& file, const std::string& line) {
    const auto f = fieldsOf(line);
    if (f.size() < 5 || f[0].empty()) {
        return FileLocked("Die Datei \"" + file +
                          "\" wird gerade von einem anderen Programm bearbeitet; sie kann erst "
                          "geändert werden, wenn es die Datei geschlossen hat.");
    }
    return FileLocked("Die Datei \"" + file + "\" wird gerade von " + f[0] + " auf dem Rechner " +
                      f[1] + " mit " + f[2] + " bearbeitet (seit " + f[4] +
                      "); sie kann erst geändert werden, wenn " + f[2] +
                      " die Datei geschlossen hat.");
}

// What a killed writer left beside the file: ".NAME." or "NAME~" and six characters (the ZIP
// library's own copy of the latter adds "." and six more), and the lock a killed process was
// making (".~lock.NAME#." and its process number).
}  // namespace

void RemoveHalfWrittenBeside(const std::string& file) {
    const std::filesystem::path p(file);
    const std::string folder = p.has_parent_path() ? p.parent_path().string() : ".";
    const std::string name = p.filename().string();
    const std::string prefixes[] = {"." + name + ".", name + "~"};
    const std::string ownLock = ".~lock." + name + "#.";
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view found = entry->d_name;
        bool left = false;
        for (const auto& prefix : prefixes) {
            const auto rest = found.size() - prefix.size();
            left = left || (found.starts_with(prefix) &&
                            (rest == 6 || (rest == 13 && found[prefix.size() + 6] == '.')));
        }
        if (found.starts_with(ownLock))
            left = !ProcessRuns(std::strtol(entry->d_name + ownLock.size(), nullptr, 10));
        if (left) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

namespace {

// A folder where no file can be made, or none at all: whoever writes there is refused anyway.
bool noFileCanBeMade(int error) {
    return error == EACCES || error == EROFS || error == EPERM || error == ENOENT ||
           error == ENOTDIR;
}

constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

std::string WriterLock::PathFor(const std::string& file) {
    const std::filesystem::path p(file);
    return (p.parent_path() / (".~lock." + p.filename().string() + "#")).string();
}

WriterLock::WriterLock(const std::string& file) : path_(PathFor(file)) {
    const std::string line = lockLine();
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (create(line)) {
            if (held()) {
                RemoveOnSignal(path_);
                RemoveHalfWrittenBeside(file);
            }
            return;
        }
        if (takeOverStale(file, line)) {
            RemoveOnSignal(path_);
            RemoveHalfWrittenBeside(file);
            return;
        }
    }
    throw lockedBy(file, "");
}

// The new lock is written and locked under a name of its own first and then linked to its
// name, so no other process ever sees it unlocked or empty. False when a lock is there already.
bool WriterLock::create(const std::string& line) {
    const std::string own = path_ + "." + std::to_string(::getpid());
    ::unlink(own.c_str());
    const int fd = ::open(own.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        if (noFileCanBeMade(errno)) return true;  // no lock in a folder nobody can write
        throw FileLocked("Die Sperrdatei \"" + path_ + "\" kann nicht angelegt werden.");
    }
    ::flock(fd, LOCK_EX | LOCK_NB);
    writeAll(fd, line);
    const int linked = ::link(own.c_str(), path_.c_str());
    const int linkError = errno;
    ::unlink(own.c_str());
    if (linked == 0) {
        fd_ = fd;
        return true;
    }
    ::close(fd);
    if (linkError == EEXIST) return false;
    // A file system without hard links: the lock is made under its name at once.
    const int direct = ::open(path_.c_str(), kOpenFlags | O_CREAT | O_EXCL, 0600);
    if (direct < 0) return errno != EEXIST;
    ::flock(direct, LOCK_EX | LOCK_NB);
    writeAll(direct, line);
    fd_ = direct;
    return true;
}

// Takes over a lock of this host whose process is gone; throws FileLocked for a held one.
// False when the lock went away meanwhile (the next attempt makes a new one).
bool WriterLock::takeOverStale(const std::string& file, const std::string& line) {
    const int fd = ::open(path_.c_str(), kOpenFlags);
    if (fd < 0) {
        if (errno == ENOENT) return false;
        throw lockedBy(file, "");
    }
    const std::string held = readAll(fd);
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        throw lockedBy(file, held);
    }
    const auto f = fieldsOf(held);
    const bool ofThisHost = f.size() >= 4 && f[1] == field(HostName());
    const long pid = f.size() >= 4 ? std::strtol(f[3].c_str(), nullptr, 10) : 0;
    // Its process may still run: on another host, or one that keeps no kernel lock.
    if (!ofThisHost || ProcessRuns(pid)) {
        ::close(fd);
        throw lockedBy(file, held);
    }
    // The lock may have been given up and made anew between opening and locking it.
    if (!sameFile(fd, path_)) {
        ::close(fd);
        return false;
    }
    writeAll(fd, line);
    fd_ = fd;
    return true;
}

void WriterLock::release() {
    if (fd_ < 0) return;
    ForgetOnSignal(path_);
    if (sameFile(fd_, path_)) ::unlink(path_.c_str());
    ::close(fd_);
    fd_ = -1;
}

WriterLock::~WriterLock() {
    release();
}

}  // namespace wevo
