// File names and file routines: delimiters, parents, safe and numbered names, copies.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

#include "support/Files.h"
#include "util/FileRoutines.h"

namespace wevo {
namespace {

using test::TempDir;

TEST(FileNames, DelimitersParentsAndSafeNames) {
    EXPECT_EQ(ExcludeTrailingDelimiter("C:\\Daten\\"), "C:\\Daten");
    // One delimiter goes for each call, not the whole run of them.
    EXPECT_EQ(ExcludeTrailingDelimiter("/home/a//"), "/home/a/");
    EXPECT_EQ(ParentFolder("C:\\Daten\\Plan.wvo"), "C:\\Daten");
    // A delimiter at the end does not count as an empty last name: b is dropped along with it.
    EXPECT_EQ(ParentFolder("/home/a/b/"), "/home/a");
    // The colon separates like a slash and is cut off as well, so the drive comes back without it.
    EXPECT_EQ(ParentFolder("C:Plan.wvo"), "C");
    EXPECT_EQ(ParentFolder("Plan.wvo"), "");
    // Each of the nine characters becomes one underscore, so the length stays the same.
    EXPECT_EQ(SafeFileName("a\\b/c:d*e?f\"g<h>i|j"), "a_b_c_d_e_f_g_h_i_j");
}

TEST(FileNames, UniqueNumberedFileNameTakesTheFirstFreeNumber) {
    TempDir dir;
    const std::string prefix = dir.file("TMP");
    // With false the bare name is tried first; with true the numbering starts at 1 even though the
    // bare name is free.
    EXPECT_EQ(UniqueNumberedFileName(prefix, ".mdb", false), prefix + ".mdb");
    EXPECT_EQ(UniqueNumberedFileName(prefix, ".mdb", true), prefix + "1.mdb");
    // With both the bare name and number 1 taken, the two ways of asking meet at 2.
    test::writeFile(prefix + "1.mdb", "x");
    test::writeFile(prefix + ".mdb", "x");
    EXPECT_EQ(UniqueNumberedFileName(prefix, ".mdb", true), prefix + "2.mdb");
    EXPECT_EQ(UniqueNumberedFileName(prefix, ".mdb", false), prefix + "2.mdb");
}

TEST(FileNames, CopyCreatesTheFolderAndReplacesTheTarget) {
    TempDir dir;
    EXPECT_FALSE(CopyFileEnsuringFolder(dir.file("fehlt"), dir.file("ziel")));
    EXPECT_EQ(FileSizeOf(dir.file("fehlt")), 0);

    test::writeFile(dir.file("quelle"), "neuer Inhalt");
    // The old content is longer than the new, so a copy that overwrote without truncating would
    // leave a tail and fail the comparison.
    test::writeFile(dir.file("ziel"), "alter, längerer Inhalt der Datei");
    EXPECT_TRUE(CopyFileEnsuringFolder(dir.file("quelle"), dir.file("ziel")));
    EXPECT_EQ(test::fileBytes(dir.file("ziel")), "neuer Inhalt");
    EXPECT_TRUE(CopyFileEnsuringFolder(dir.file("quelle"), dir.file("a/b/ziel")));
    EXPECT_EQ(FileSizeOf(dir.file("a/b/ziel")), 12);
    // The three entries are quelle, ziel and the folder a; the iterator does not descend, and a
    // temporary file left by copying would be a fourth.
    EXPECT_EQ(std::distance(test::fs::directory_iterator(dir.path()), {}), 3);  // no leftovers
    EXPECT_TRUE(ForceDirectories(dir.file("x/y/z")));
    // quelle is a file, so no folder can be made below it.
    EXPECT_FALSE(ForceDirectories(dir.file("quelle/unter")));
}

TEST(FileNames, CopiesOfAWriteProtectedFileCanBeWrittenByTheirOwner) {
    TempDir dir;
    test::writeFile(dir.file("quelle"), "Inhalt");
    // 0440 takes the write permission from the owner too; a copy that simply took over the mode
    // could not be changed later.
    test::fs::permissions(dir.file("quelle"), test::fs::perms(0440));
    CopyAsOwnFile(dir.file("quelle"), dir.file("kopie"));
    CopyFileEnsuringFolder(dir.file("quelle"), dir.file("sicherung"));
    for (const char* kopie : {"kopie", "sicherung"}) {
        SCOPED_TRACE(kopie);
        EXPECT_EQ(test::fileBytes(dir.file(kopie)), "Inhalt");
        // The owner's write bit is added and the group's read bit kept: 0440 becomes 0640.
        EXPECT_EQ(test::fs::status(dir.file(kopie)).permissions(), test::fs::perms(0640));
    }
}

}  // namespace
}  // namespace wevo

TEST(FileSystemCause, NamesAFullDiskAsSuchAndNeverInEnglish) {
    // A file size limit and an exhausted quota are reported with the same text as a full disk.
    for (const int voll : {ENOSPC, EFBIG, EDQUOT}) {
        EXPECT_EQ(wevo::FileSystemCause(voll), wevo::DiskFullText) << voll;
    }
    // The overload for std::error_code has to agree with the one for errno numbers.
    EXPECT_EQ(wevo::FileSystemCause(std::make_error_code(std::errc::no_space_on_device)),
              wevo::DiskFullText);
    for (const int andere : {EACCES, EROFS, ENOENT, ENAMETOOLONG, EIO, EXDEV}) {
        const auto text = wevo::FileSystemCause(andere);
        // A program starts in the C locale, where strerror answers in English, so finding its text
        // would mean the system's message was passed through.
        EXPECT_EQ(text.find(std::strerror(andere)), std::string::npos) << text;
        EXPECT_NE(text, wevo::DiskFullText);
    }
}
