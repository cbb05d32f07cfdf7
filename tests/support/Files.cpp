#include "support/Files.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <utility>

namespace wevo::test {

TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "wevo-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw fs::filesystem_error("mkdtemp", pattern, std::error_code());
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

void TempDir::clear() const {
    for (const auto& eintrag : fs::directory_iterator(path_)) fs::remove_all(eintrag.path());
}

std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

::testing::AssertionResult sameBytes(const std::string& ist, const std::string& soll) {
    if (ist == soll) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "content differs: " << ist.size() << " bytes instead of " << soll.size();
}

std::uint64_t checksum(const std::string& path) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : fileBytes(path)) h = (h ^ c) * 1099511628211ull;
    return h;
}

std::uint64_t fileState(const fs::path& pfad) {
    return fs::is_regular_file(pfad) ? checksum(pfad.string()) : 0;
}

std::set<std::string> filesIn(const fs::path& ordner) {
    std::set<std::string> namen;
    for (const auto& e : fs::directory_iterator(ordner)) namen.insert(e.path().filename());
    return namen;
}

ReadOnly::ReadOnly(std::string path) : path_(std::move(path)) {
    if (geteuid() != 0) {
        const bool folder = fs::is_directory(path_);
        fs::permissions(path_, folder ? fs::perms(0555) : fs::perms(0444));
        ok_ = true;
    } else {
        ok_ = std::system(("chattr +i '" + path_ + "' 2>/dev/null").c_str()) == 0;
    }
}

void ReadOnly::undo() {
    if (!ok_) return;
    if (geteuid() != 0) {
        fs::permissions(path_, fs::perms(0755));
    } else {
        [[maybe_unused]] const int rc =
            std::system(("chattr -i '" + path_ + "' 2>/dev/null").c_str());
    }
    ok_ = false;
}

}  // namespace wevo::test
