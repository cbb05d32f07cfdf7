#pragma once
// File-name and file-system routines of the windows and the plan module. Paths are UTF-8;
// both "/" and "\" count as folder delimiters in names the user or a planning file gives.

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace wevo {

// What the user reads when a write finds the disk full (or the file at its size limit).
inline constexpr std::string_view DiskFullText = "Auf dem Datenträger ist kein Platz mehr frei.";

// The German cause of a failed file-system call, by its error number: a full disk, a
// write-protected file or folder, a missing file, a name too long, anything else as a failure
// of the file system with its number (never the system's English text).
std::string FileSystemCause(int errorNumber);
std::string FileSystemCause(const std::error_code& error);

// Removes one trailing "/" or "\".
std::string ExcludeTrailingDelimiter(std::string_view path);
// Creates the folder and every missing parent; true when the folder exists afterwards.
bool ForceDirectories(const std::string& path);
// After removing a trailing delimiter, the part before the last "/", "\" or ":".
std::string ParentFolder(std::string_view path);
// False when the source does not exist. Otherwise creates the target's folder when missing and
// copies the file; an existing target is replaced by rename, so it is never left half-written.
// A failed copy throws std::filesystem::filesystem_error.
bool CopyFileEnsuringFolder(const std::string& source, const std::string& target);
// Copies the file over `target` as this program's own copy: it keeps the source's permissions
// but its owner can always read and write it, so the copy of a write-protected file can still be
// opened and worked on. Throws std::filesystem::filesystem_error.
void CopyAsOwnFile(const std::string& source, const std::string& target);
// Whether this program may write the file or folder now (false also on a read-only mount and for
// an immutable file, which refuse even the administrator).
bool IsWritable(const std::string& path);
// Every character that a file name may not hold (\ / : * ? " < > |) becomes "_".
std::string SafeFileName(std::string_view text);
// The size of an existing file; 0 when there is none.
std::int64_t FileSizeOf(const std::string& path);
// prefix + suffix when no such file exists (unless `numberedOnly`); otherwise prefix + n + suffix
// for the smallest n = 1, 2, … whose file does not exist.
std::string UniqueNumberedFileName(const std::string& prefix, const std::string& suffix,
                                   bool numberedOnly);

// Brings the file's content to the disk. Throws std::filesystem::filesystem_error.
void SyncFile(const std::string& path);
// Brings every file written on the file system of `path` to the disk at once (one call for a
// folder of many new files). Throws std::filesystem::filesystem_error.
void SyncFileSystemOf(const std::string& path);
// Gives `target` the permission bits of `source`: a file written from a file keeps its mode.
// Throws std::filesystem::filesystem_error.
void TakeOverPermissions(const std::string& source, const std::string& target);
// Renames `from` to `to` unless `to` exists; false then, and nothing moved. Other failures throw
// std::filesystem::filesystem_error.
bool RenameWithoutReplacing(const std::string& from, const std::string& to);

}  // namespace wevo
