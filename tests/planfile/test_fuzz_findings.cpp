// Archives the fuzzer found to slip past the unwrapping's refusal. The leak of the first is
// seen by the sanitizer build (./run.sh test --sanitize).
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "planfile/Archiv.h"
#include "support/Files.h"

using namespace wevo;
namespace fs = std::filesystem;

namespace {

using wevo::test::fileBytes;

// An archive with one entry under traditional encryption, as the counselling teacher sends it.
std::string VerschluesseltesArchiv(const fs::path& pfad) {
    const std::string inhalt = std::string("SQLite format 3\0", 16) + std::string(200, 'x');
    int fehler = 0;
    zip_t* archiv = zip_open(pfad.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &fehler);
    EXPECT_NE(archiv, nullptr);
    zip_source_t* quelle = zip_source_buffer(archiv, inhalt.data(), inhalt.size(), 0);
    const auto index = zip_file_add(archiv, "Beratung.wvo", quelle, 0);
    EXPECT_EQ(zip_file_set_encryption(archiv, index, ZIP_EM_TRAD_PKWARE,
                                      std::string(StandardArchivKennwort).c_str()),
              0);
    EXPECT_EQ(zip_close(archiv), 0);
    return fileBytes(pfad);
}

}  // namespace

TEST(EntpackenNachFuzzerfund, StrongEncryptionFlagIsRefusedByNameWithoutOpeningTheEntry) {
    const wevo::test::TempDir ordner;
    const auto datei = ordner.path() / "fuzzfund.wvo";
    auto bytes = VerschluesseltesArchiv(datei);
    // the general purpose flags of the central directory entry: 0x40 claims strong encryption
    const auto zentral = bytes.rfind("PK\1\2");
    ASSERT_NE(zentral, std::string::npos);
    bytes[zentral + 8] = static_cast<char>(bytes[zentral + 8] | 0x40);
    std::ofstream(datei, std::ios::binary | std::ios::trunc) << bytes;

    const auto ergebnis = EntpackeFallsGepackt(datei.string(), StandardArchivKennwort);
    EXPECT_EQ(ergebnis.status, EntpackStatus::FremdesVerfahren);
    EXPECT_EQ(ergebnis.meldung.rfind("Das ZIP-Archiv ist mit einem unbekannten Verfahren "
                                     "verschlüsselt, das WeVO nicht entschlüsseln kann.",
                                     0),
              0u)
        << ergebnis.meldung;
    EXPECT_EQ(fileBytes(datei), bytes);
}
