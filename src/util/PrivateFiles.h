#pragma once
// Working files in the user's private folder: working databases and temporary copies of planning
// files hold a whole year group's personal data, so they never lie in the shared temporary
// folder. The folder is $XDG_RUNTIME_DIR/wevo, else ~/.cache/wevo, mode 0700, owned by the user
// and no symbolic link. Every file in it is created exclusively (never through a link), mode
// 0600, under a name nobody can guess in advance: KIND-HOST-PID-RANDOM plus an ending, so the
// files of a process that is gone can be told apart and removed at the next start.
//
// A file registered for removal goes when the process ends by SIGINT, SIGTERM or SIGHUP: the
// handler removes it (with the journal files SQLite keeps beside it) and ends the process with
// the same signal.

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace wevo {

// The private folder cannot be made or is not safe (another owner, a link, open to others);
// what() is the German message.
class PrivateFolderError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// Whether leftovers of a killed run are removed at the next start or kept for recovery.
enum class Leftover { Remove, KeepForRecovery };

// The private folder, made when missing. The first call of a process (for each folder, should
// XDG_RUNTIME_DIR change) removes the leftovers of processes of this host that are gone, except
// those kept for recovery. Throws PrivateFolderError.
std::string PrivateFolder();

// A new empty file in the private folder, created exclusively with mode 0600, registered for
// removal on a signal unless kept for recovery. `kind` says what it is ("arbeit", "kopie").
std::string NewPrivateFile(std::string_view kind, std::string_view ending,
                           Leftover leftover = Leftover::Remove);

// The source of a private copy cannot be read (missing, a folder, no right to read it).
class UnreadableSource : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A private copy of `source` (its bytes only, mode 0600), registered for removal on a signal
// unless kept for recovery.
// Throws UnreadableSource, or PrivateFolderError when the copy cannot be written (a full disk
// is named as such).
std::string PrivateCopyOf(const std::string& source, std::string_view kind, std::string_view ending,
                          Leftover leftover = Leftover::Remove);

// Writes `content` as the file `path` of the private folder, replacing it as a whole: written
// under a new private name first and renamed. Throws PrivateFolderError.
void ReplacePrivateFile(const std::string& path, std::string_view content);

// Removes a database file with the journal files SQLite keeps beside it and the note that may go
// with it ("-plan"), and forgets it for the signal handler.
void RemoveDatabaseFile(const std::string& path);

// Registers a file (with its journal files) for removal when a signal ends the process, or
// forgets it again. At most 64 files are registered at once.
void RemoveOnSignal(const std::string& path);
void ForgetOnSignal(const std::string& path);

// The files kept for recovery whose process on this host is gone, with the given ending.
std::vector<std::string> RecoverableFiles(std::string_view ending);

// Whether the process `pid` of this host still runs.
bool ProcessRuns(long pid);

// The name of this host.
std::string HostName();

}  // namespace wevo
