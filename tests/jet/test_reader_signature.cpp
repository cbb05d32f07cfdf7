/*
 * Checks how fileSignature sorts files by their first bytes and that isJetFile agrees with it. The
 * prefixes are either the start of real sample files or put together by prefixOf.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "jet/Reader.h"

using namespace wevo::jet;

namespace {

std::vector<std::uint8_t> prefixOf(const std::string& magic, std::uint8_t version) {
    // The length 4 is needed because the literal begins with a zero byte. With a magic of 15
    // characters the result has 4 + 15 + 1 + 1 = 21 bytes, the version last.
    std::string bytes = std::string("\x00\x01\x00\x00", 4) + magic + '\0' + char(version);
    return {bytes.begin(), bytes.end()};
}

std::vector<std::uint8_t> sampleStart(const std::string& name) {
    std::ifstream in(std::string(WEVO_SHARED_DIR) + "/jet/samples/" + name, std::ios::binary);
    std::vector<std::uint8_t> bytes(kSignatureSize);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

}  // namespace

TEST(FileSignature, TellsJetKindsApartByTheFirstBytes) {
    struct Case {
        std::vector<std::uint8_t> prefix;
        FileSignature expected;
    };
    // 15 + 6 = 21 bytes, as long as a Jet prefix, so the content has to decide and not the length.
    auto sqlite = std::string("SQLite format 3") + std::string(6, '\0');
    auto cutJet4 = prefixOf("Standard Jet DB", 1);
    // Drops the version byte, without which Jet 3 and Jet 4 look the same; the answer is then
    // None.
    cutJet4.pop_back();
    const Case cases[] = {
        {sampleStart("empty.mdb"), FileSignature::Jet4},
        {sampleStart("testUnicodeCompV2003.mdb"), FileSignature::Jet4},
        {prefixOf("Standard Jet DB", 0), FileSignature::Jet3},
        {prefixOf("Standard Jet DB", 1), FileSignature::Jet4},
        {prefixOf("Standard ACE DB", 2), FileSignature::Ace},
        {prefixOf("Standard ACE DB", 5), FileSignature::Ace},
        {prefixOf("Standard Jet DB", 3), FileSignature::Ace},
        {prefixOf("Standard JET DB", 1), FileSignature::None},
        {std::vector<std::uint8_t>(sqlite.begin(), sqlite.end()), FileSignature::None},
        {cutJet4, FileSignature::None},
        {{}, FileSignature::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fileSignature(c.prefix), c.expected);
        // ACE files count as Jet files here too.
        EXPECT_EQ(isJetFile(c.prefix), c.expected != FileSignature::None);
    }
}
