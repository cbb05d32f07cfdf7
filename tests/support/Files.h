#pragma once
// Folders and files for the tests: a temporary folder that removes itself, reading, writing and
// comparing bytes, and write protection that also holds for root.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>

namespace wevo::test {

namespace fs = std::filesystem;

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string file(const std::string& name) const { return (path_ / name).string(); }
    // Removes everything in the folder, which stays (a table of cases that starts each case
    // afresh).
    void clear() const;
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The bytes of a file; empty when there is none.
std::string fileBytes(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);

// Compares file contents without printing kilobytes of binary on a mismatch.
::testing::AssertionResult sameBytes(const std::string& ist, const std::string& soll);

// A checksum of the file's bytes (FNV-1a); a missing file gives the checksum of no bytes.
std::uint64_t checksum(const std::string& path);
// The checksum of a file's bytes; 0 for a folder or nothing.
std::uint64_t fileState(const fs::path& pfad);
// The names of what lies in a folder, in order.
std::set<std::string> filesIn(const fs::path& ordner);

// Write-protects a file or folder, also for root (immutable flag); false when neither works.
// ReadOnly::undo lifts the protection again.
class ReadOnly {
  public:
    explicit ReadOnly(std::string path);
    ~ReadOnly() { undo(); }
    ReadOnly(const ReadOnly&) = delete;
    ReadOnly& operator=(const ReadOnly&) = delete;

    void undo();
    bool ok() const { return ok_; }

  private:
    std::string path_;
    bool ok_ = false;
};

}  // namespace wevo::test
