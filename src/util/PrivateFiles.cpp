/*
 * Keeps working files in a folder that belongs to the user alone, and clears them away again.
 * PrivateFolder chooses and checks the folder, and NewPrivateFile creates a file there whose name
 * carries host and process, so that a later run can tell whose file it was. Removable files are
 * also entered in a fixed table that the signal handler works through when the process is told to
 * end. Whatever a dead process still left is deleted when the folder is next set up, except files
 * marked for recovery, which RecoverableFiles lists.
 */
#include "util/PrivateFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace wevo {

namespace {

// NewPrivateFile writes this prefix; removeLeftovers spares names that have it, and
// RecoverableFiles demands it.
constexpr std::string_view kKeep = "keep-";
// The files SQLite keeps beside a database, and the note a kept working database carries.
constexpr std::array<const char*, 5> kBeside = {"", "-journal", "-wal", "-shm", "-plan"};

// ------------------------------------------------------------------ the signal handler's list

constexpr int kSlots = 64;
constexpr std::size_t kPathMax = 4000;
// The handler can interrupt the program at any point, so the table uses neither locks nor
// allocated memory. `path` may be read by the handler only in state 2.
struct Slot {
    std::atomic<int> state{0};  // 0 free, 1 being written, 2 registered
    char path[kPathMax];
};
Slot slots[kSlots];

// Async-signal-safe: removes every registered file with the files beside it.
void removeRegistered() {
    for (auto& slot : slots) {
        if (slot.state.load() != 2) continue;
        const std::size_t n = ::strlen(slot.path);
        // The longest ending has 8 characters, so the 16 extra bytes hold it and the closing NUL.
        char buffer[kPathMax + 16];
        // The first ending is empty and stands for the file itself.
        for (const char* ending : kBeside) {
            const std::size_t m = ::strlen(ending);
            ::memcpy(buffer, slot.path, n);
            ::memcpy(buffer + n, ending, m + 1);
            ::unlink(buffer);
        }
    }
}

void onSignal(int signal) {
    // Removal has to come first: the raised signal is blocked while its own handler runs and ends
    // the process once the handler returns.
    removeRegistered();
    // SA_RESETHAND put the default action back: the process ends as the signal asked.
    ::raise(signal);
}

// Takes SIGINT, SIGTERM and SIGHUP where they would end the process anyway; a signal the
// process ignores or handles itself stays so.
void installHandlers() {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old {};
        // On a repeated call the handler found is onSignal, no longer SIG_DFL, so the signal is
        // skipped. RemoveOnSignal can therefore call this every time.
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = onSignal;
        action.sa_flags = SA_RESETHAND;
        ::sigemptyset(&action.sa_mask);
        ::sigaction(signal, &action, nullptr);
    }
}

// ------------------------------------------------------------------------------ names

std::string hostTag() {
    // Hashes the host name to eight hex digits. A host name may contain dashes, which would upset
    // parseName, as it splits at them.
    std::uint32_t h = 2166136261u;
    for (unsigned char c : HostName()) h = (h ^ c) * 16777619u;
    char text[9];
    std::snprintf(text, sizeof text, "%08x", h);
    return text;
}

std::string randomTag() {
    unsigned char bytes[8];
    std::size_t filled = 0;
    while (filled < sizeof bytes) {
        // getrandom may be interrupted or deliver fewer bytes than asked for, so the loop runs
        // until all eight are there; they become 16 hex digits.
        const ssize_t n = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) throw PrivateFolderError("Es steht kein Zufall für einen Dateinamen bereit.");
        filled += static_cast<std::size_t>(n);
    }
    std::string out;
    for (unsigned char b : bytes) {
        static constexpr char hex[] = "0123456789abcdef";
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

// The process a file name of the private folder belongs to: [keep-]KIND-HOST-PID-RANDOM…
struct NameParts {
    bool keep = false;
    std::string host;
    long pid = 0;
};

// "keep-plan-0a1b2c3d-4711-99ff.db" gives keep = true, host "0a1b2c3d" and pid 4711. The kind must
// not contain a dash, or the fields shift. What follows the process number is not looked at, so
// files with endings such as "-wal" parse like their database.
bool parseName(std::string_view name, NameParts& parts) {
    parts.keep = name.starts_with(kKeep);
    if (parts.keep) name.remove_prefix(kKeep.size());
    std::array<std::string_view, 3> field;  // kind, host, process; the random part follows
    for (auto& f : field) {
        const auto dash = name.find('-');
        if (dash == std::string_view::npos) return false;
        f = name.substr(0, dash);
        name.remove_prefix(dash + 1);
    }
    parts.host = std::string(field[1]);
    const std::string pid(field[2]);
    char* end = nullptr;
    parts.pid = std::strtol(pid.c_str(), &end, 10);
    // The whole field must be a number above 0: "47x" and an empty field are refused.
    return !pid.empty() && *end == '\0' && parts.pid > 0;
}

// ------------------------------------------------------------------------------ the folder

std::string homeFolder() {
    // Only an absolute HOME counts; otherwise the user database is asked for the effective user's
    // folder.
    if (const char* home = std::getenv("HOME"); home && *home == '/') return home;
    if (const passwd* pw = ::getpwuid(::geteuid()); pw && pw->pw_dir) return pw->pw_dir;
    throw PrivateFolderError("Es gibt keinen Benutzerordner für die Arbeitsdateien.");
}

std::string unsafe(const std::string& folder, const std::string& why) {
    return "Der Ordner für die Arbeitsdateien \"" + folder + "\" " + why +
           "; WeVO legt dort keine Daten ab.";
}

// Makes `folder` (0700) when missing and checks that it is the user's own folder.
void ensureOwnFolder(const std::string& folder) {
    // An existing folder is no error here; the checks below apply to new and old folders alike.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        throw PrivateFolderError(unsafe(folder, "kann nicht angelegt werden"));
    struct stat st {};
    // lstat looks at the link itself. With stat the check for a link could never succeed, because
    // stat reports the link's target.
    if (::lstat(folder.c_str(), &st) != 0)
        throw PrivateFolderError(unsafe(folder, "kann nicht gelesen werden"));
    if (S_ISLNK(st.st_mode)) throw PrivateFolderError(unsafe(folder, "ist ein Verweis"));
    if (!S_ISDIR(st.st_mode)) throw PrivateFolderError(unsafe(folder, "ist kein Ordner"));
    if (st.st_uid != ::geteuid())
        throw PrivateFolderError(unsafe(folder, "gehört einem anderen Benutzer"));
    // Any right for group or others is taken away: 0755 becomes 0700. This comes after the owner
    // check, so the folder is known to be the user's.
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
        throw PrivateFolderError(unsafe(folder, "ist für andere Benutzer offen"));
}

// The folder the private one goes into: the user's runtime folder when there is one of the
// user's own, else the cache folder in the user's home.
std::string baseFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // A runtime folder that fails one of these conditions is not an error; the cache folder is
    // used instead.
    if (runtime && *runtime == '/' && ::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == ::geteuid())
        return runtime;
    const std::string cache = homeFolder() + "/.cache";
    if (::mkdir(cache.c_str(), 0700) != 0 && errno != EEXIST)
        throw PrivateFolderError(unsafe(cache + "/wevo", "kann nicht angelegt werden"));
    return cache;
}

// Removes what processes of this host that are gone left behind, but what is kept for recovery.
void removeLeftovers(const std::string& folder) {
    DIR* dir = ::opendir(folder.c_str());
    // Cleaning up is optional: if the folder cannot be listed, it is still used.
    if (!dir) return;
    const std::string host = hostTag();
    while (const dirent* entry = ::readdir(dir)) {
        NameParts parts;
        // Names that do not parse are left alone, and so are those of other hosts: a home folder
        // may be shared over a network, and a process number means something only on its own host.
        if (!parseName(entry->d_name, parts) || parts.keep || parts.host != host) continue;
        if (!ProcessRuns(parts.pid)) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

std::string writeFailure(int error) {
    if (error == ENOSPC || error == EDQUOT) return "Auf dem Datenträger ist kein Platz mehr frei.";
    return "Im Ordner für die Arbeitsdateien kann nicht geschrieben werden.";
}

int createExclusive(const std::string& path) {
    // O_EXCL makes the call fail with EEXIST when the name is taken, even by a link. The mode 0600
    // applies from creation, so there is no moment at which others could open the file.
    return ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_NOFOLLOW | O_CLOEXEC, 0600);
}

}  // namespace

std::string HostName() {
    // gethostname need not terminate a name it cuts, so the zeroed last byte is kept out of its
    // reach.
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return "localhost";
    return name;
}

bool ProcessRuns(long pid) {
    // Signal 0 only tests whether the process exists. EPERM means it does but belongs to another
    // user. Numbers of 0 and below are kept out because kill takes them as process groups.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
}

std::string PrivateFolder() {
    static std::mutex mutex;
    static std::string base, folder;
    const std::lock_guard lock(mutex);
    const std::string now = baseFolder();
    // Checking and cleaning run on the first call and again when the base folder changes. `base`
    // is set only after both, so a call that threw is tried anew next time. The mutex guards the
    // two static strings.
    if (now != base) {
        std::string made = now + "/wevo";
        ensureOwnFolder(made);
        removeLeftovers(made);
        base = now;
        folder = std::move(made);
    }
    return folder;
}

std::string NewPrivateFile(std::string_view kind, std::string_view ending, Leftover leftover) {
    const std::string folder = PrivateFolder();
    for (int attempt = 0;; ++attempt) {
        const std::string path =
            folder + "/" + (leftover == Leftover::KeepForRecovery ? std::string(kKeep) : "") +
            std::string(kind) + "-" + hostTag() + "-" + std::to_string(::getpid()) + "-" +
            randomTag() + std::string(ending);
        const int fd = createExclusive(path);
        if (fd >= 0) {
            ::close(fd);
            // Files kept for recovery are not registered, so they outlive a signal.
            if (leftover == Leftover::Remove) RemoveOnSignal(path);
            return path;
        }
        // A taken name gets a new random part, for ten tries at most; any other error ends the
        // loop at once.
        if (errno != EEXIST || attempt > 8) throw PrivateFolderError(writeFailure(errno));
    }
}

std::string PrivateCopyOf(const std::string& source, std::string_view kind, std::string_view ending,
                          Leftover leftover) {
    // The source is opened and checked before a private file is made, so a bad source leaves
    // nothing behind. fstat asks about the opened file itself; folders and devices are refused.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (in >= 0) ::close(in);
        throw UnreadableSource("Die Datei \"" + source + "\" kann nicht gelesen werden.");
    }
    std::string path;
    try {
        path = NewPrivateFile(kind, ending, leftover);
    } catch (...) {
        ::close(in);
        throw;
    }
    const int out = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    // Read and write errors are kept apart because they end in different exceptions: one blames
    // the source, the other the private folder.
    int readError = 0, writeError = out < 0 ? errno : 0;
    std::array<char, 1 << 16> buffer;
    while (writeError == 0) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) readError = errno;
        if (n <= 0) break;
        // write may take only part of the block; `done` counts what has been written and the rest
        // follows in the next round.
        for (ssize_t done = 0; done < n;) {
            const ssize_t w =
                ::write(out, buffer.data() + done, static_cast<std::size_t>(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                // A write of 0 bytes sets no errno, so it is counted as a full disk.
                writeError = w < 0 ? errno : ENOSPC;
                break;
            }
            done += w;
        }
    }
    ::close(in);
    // Some file systems report a write error only on closing. An earlier error keeps precedence.
    if (out >= 0 && ::close(out) != 0 && writeError == 0) writeError = errno;
    if (readError != 0 || writeError != 0) {
        // Removes the partial copy and its entry in the signal table.
        RemoveDatabaseFile(path);
        if (readError != 0)
            throw UnreadableSource("Die Datei \"" + source + "\" kann nicht gelesen werden.");
        throw PrivateFolderError(writeFailure(writeError));
    }
    return path;
}

// Writes the content to a new file and renames it over `path`, so a reader finds either the old
// content or the new. `path` must be on the private folder's file system, since rename cannot
// cross to another.
void ReplacePrivateFile(const std::string& path, std::string_view content) {
    const std::string part = NewPrivateFile("teil", ".tmp");
    const int fd = ::open(part.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    bool written = fd >= 0 && ::write(fd, content.data(), content.size()) ==
                                  static_cast<ssize_t>(content.size());
    const int error = written ? 0 : errno;
    if (fd >= 0) ::close(fd);
    written = written && ::rename(part.c_str(), path.c_str()) == 0;
    if (!written) {
        RemoveDatabaseFile(part);
        throw PrivateFolderError(writeFailure(error != 0 ? error : errno));
    }
    // After the rename the temporary name no longer exists, so its slot is freed for other files.
    ForgetOnSignal(part);
}

void RemoveDatabaseFile(const std::string& path) {
    ForgetOnSignal(path);
    // Results are ignored, because most of these files need not exist.
    for (const char* ending : kBeside) ::unlink((path + ending).c_str());
}

void RemoveOnSignal(const std::string& path) {
    // A path that is too long, or one that finds all 64 slots in use, is not registered. Such a
    // file is then left to RemoveDatabaseFile or to the cleanup of a later run.
    if (path.size() >= kPathMax) return;
    installHandlers();
    for (auto& slot : slots) {
        // Set anew for each slot, because a failed exchange writes the slot's actual state into
        // it.
        int free = 0;
        if (!slot.state.compare_exchange_strong(free, 1)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        // State 2 is stored last, so the handler does not see a half-copied path.
        slot.state.store(2);
        return;
    }
}

void ForgetOnSignal(const std::string& path) {
    for (auto& slot : slots) {
        int registered = 2;
        if (slot.state.load() != 2 || path != slot.path) continue;
        // Goes through state 1, so that a slot is released by one caller only. The loop carries on
        // and also clears a path that was registered twice.
        if (slot.state.compare_exchange_strong(registered, 1)) slot.state.store(0);
    }
}

std::vector<std::string> RecoverableFiles(std::string_view ending) {
    const std::string folder = PrivateFolder();
    std::vector<std::string> found;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return found;
    const std::string host = hostTag();
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        NameParts parts;
        // Files of a running process are still in use and are left out. The ending filters out
        // companions: for ".db" a name ending in ".db-wal" does not match.
        if (!name.ends_with(ending) || !parseName(name, parts) || !parts.keep ||
            parts.host != host || ProcessRuns(parts.pid))
            continue;
        found.push_back(folder + "/" + std::string(name));
    }
    ::closedir(dir);
    return found;
}

}  // namespace wevo
