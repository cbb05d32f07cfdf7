/*
 * Checks the wrapping of a planning database into a password-protected ZIP archive and the way
 * back. Most tests fill a file in a folder of their own, call PackeFuerVersand or
 * EntpackeFallsGepackt on it, and compare its bytes before and after, in places also permissions
 * and folder contents. Wrapping reports failure by an exception, unwrapping by a status with a
 * message. Unusual archives are built with libzip or written as raw bytes, and some are then
 * altered; the unzip program serves as an independent reader.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "planfile/Archiv.h"
#include "sql/Connection.h"
#include "support/Files.h"

using namespace wevo;
namespace fs = std::filesystem;

namespace {

using test::fileBytes;
using test::sameBytes;
using test::writeFile;

constexpr const char* kKennwort = "gHaV$Ry";

// A tiny planning database of its own with a few rows, so that its bytes are recognisable.
std::string Datenbankinhalt() {
    // A static local is filled once per process, so repeated calls return the same bytes, which
    // the comparisons before and after rely on.
    static const std::string inhalt = [] {
        const fs::path pfad = fs::path(testing::TempDir()) /
                              ("wevo_zip_vorlage-" + std::to_string(::getpid()) + ".db");
        fs::remove(pfad);
        {
            sql::Connection db(pfad.string(), sql::OpenMode::Create);
            db.execute("create table ABP_Schueler (ID integer, Name varchar(50))");
            for (int id = 1; id <= 40; ++id) {
                db.execute("insert into ABP_Schueler values (:ID, :N)",
                           {{"ID", id}, {"N", "Schüler " + std::to_string(id)}});
            }
        }
        auto bytes = fileBytes(pfad);
        fs::remove(pfad);
        return bytes;
    }();
    return inhalt;
}

struct ZipEintrag {
    std::string name;
    std::string inhalt;
    // The initialiser lets a table entry name only file and content and still be encrypted with
    // the usual password.
    const char* kennwort = kKennwort;  // nullptr: not encrypted
};

// Writes an archive with exactly these entries, through libzip.
void SchreibeZip(const fs::path& pfad, const std::vector<ZipEintrag>& eintraege) {
    int fehler = 0;
    zip_t* archiv = zip_open(pfad.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &fehler);
    ASSERT_NE(archiv, nullptr);
    for (const auto& e : eintraege) {
        // With 0 as last argument libzip does not take over the buffer, and it reads the data only
        // in zip_close; the entries must live until then.
        zip_source_t* quelle = zip_source_buffer(archiv, e.inhalt.data(), e.inhalt.size(), 0);
        const auto index = zip_file_add(archiv, e.name.c_str(), quelle, 0);
        ASSERT_GE(index, 0) << zip_strerror(archiv);
        if (e.kennwort) {
            ASSERT_EQ(zip_file_set_encryption(archiv, index, ZIP_EM_TRAD_PKWARE, e.kennwort), 0);
        }
    }
    ASSERT_EQ(zip_close(archiv), 0);
}

// Writes the lowest byte first: 0xFFFFFF00 becomes 00 FF FF FF. The four bytes from stelle on must
// already exist, since nothing is resized.
void SetzeLE32(std::string& bytes, std::size_t stelle, std::uint32_t wert) {
    for (int i = 0; i < 4; ++i) bytes[stelle + i] = static_cast<char>((wert >> (8 * i)) & 0xFF);
}

// Rewrites the uncompressed size of the single entry in its local and its central header.
void LuegeBeiDerGroesse(const fs::path& pfad, std::uint32_t groesse) {
    auto bytes = fileBytes(pfad);
    // The first local and the last central signature belong to the same entry when there is just
    // one; searching backwards passes over chance matches in the packed data.
    const auto lokal = bytes.find("PK\3\4");
    const auto zentral = bytes.rfind("PK\1\2");
    ASSERT_NE(lokal, std::string::npos);
    ASSERT_NE(zentral, std::string::npos);
    // In the ZIP format the uncompressed size lies 22 bytes into the local header and 24 into the
    // central one. Both get the same value, so the headers agree with each other and contradict
    // only the content.
    SetzeLE32(bytes, lokal + 22, groesse);
    SetzeLE32(bytes, zentral + 24, groesse);
    writeFile(pfad, bytes);
}

class Planungsdatei : public testing::Test {
  protected:
    void SetUp() override {
        ordner_ = fs::path(testing::TempDir()) /
                  ("wevo_zip_" + std::to_string(::getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(ordner_);
        fs::create_directories(ordner_);
        datei_ = ordner_ / "Beratung.wvo";
    }
    void TearDown() override {
        // A test may end with the folder write-protected; its entries could not be deleted without
        // this.
        fs::permissions(ordner_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(ordner_);
    }

    std::vector<std::string> DateienImOrdner() const {
        std::vector<std::string> namen;
        for (const auto& e : fs::directory_iterator(ordner_)) {
            namen.push_back(e.path().filename().string());
        }
        return namen;
    }

    // Returns the raw status of std::system, to be compared with 0 only. Single quotes keep the
    // shell from expanding a $ in the password, so password and paths must not contain a single
    // quote themselves. With empty input, a question about overwriting cannot block the test.
    int Unzip(const std::string& kennwort, const fs::path& ziel) const {
        const std::string befehl = "unzip -qq -P '" + kennwort + "' -d '" + ziel.string() + "' '" +
                                   datei_.string() + "' </dev/null >/dev/null 2>&1";
        return std::system(befehl.c_str());
    }

    fs::path ordner_;
    fs::path datei_;
};

TEST_F(Planungsdatei, WrappedFileUnwrapsToTheSameBytes) {
    writeFile(datei_, Datenbankinhalt());
    // Mode 0640 is neither the common 0644 nor the 0600 of many temporary files, so a replacement
    // that loses the original mode is noticed.
    fs::permissions(datei_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    PackeFuerVersand(datei_.string(), kKennwort);
    const auto gepackt = fileBytes(datei_);
    EXPECT_EQ(gepackt.substr(0, 4), std::string("PK\3\4", 4));
    EXPECT_EQ(gepackt.find("SQLite format 3"), std::string::npos) << "content not encrypted";
    EXPECT_EQ(fs::status(datei_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(DateienImOrdner(), std::vector<std::string>{"Beratung.wvo"});

    const auto ergebnis = EntpackeFallsGepackt(datei_.string(), kKennwort);
    EXPECT_EQ(ergebnis.status, EntpackStatus::Entpackt) << ergebnis.meldung;
    EXPECT_TRUE(ergebnis.oeffenbar());
    EXPECT_TRUE(sameBytes(fileBytes(datei_), Datenbankinhalt()));
    EXPECT_EQ(fs::status(datei_).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(DateienImOrdner(), std::vector<std::string>{"Beratung.wvo"});

    // The unwrapped file is a plain one now: opening it again leaves it alone.
    const auto nochmal = EntpackeFallsGepackt(datei_.string(), kKennwort);
    EXPECT_EQ(nochmal.status, EntpackStatus::NichtGepackt);
    EXPECT_TRUE(sameBytes(fileBytes(datei_), Datenbankinhalt()));
}

TEST_F(Planungsdatei, WrappedFileOpensInUnzipUnderItsBareName) {
    struct Fall {
        std::string dateiname;
        std::string kennwort;      // as the setting holds it (UTF-8)
        std::string ansiKennwort;  // the bytes another ZIP program is given
    };
    // The second case needs the password converted from UTF-8 to Windows-1252 for the archive: ö
    // is the byte F6 and € the byte 80 there. The file name with umlauts must come out unchanged.
    const std::vector<Fall> faelle{
        {"Beratung.wvo", kKennwort, kKennwort},
        {"Müller_Jörg_Q1_EF.wvo", "Kennwört€", "Kennw\xF6rt\x80"},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.dateiname);
        datei_ = ordner_ / fall.dateiname;
        writeFile(datei_, Datenbankinhalt());
        PackeFuerVersand(datei_.string(), fall.kennwort);

        const fs::path falsch = ordner_ / "falsch";
        // Traditional encryption checks a password against one byte only, so about one wrong
        // password in 256 passes that check; the entry's checksum then fails and what unzip
        // leaves is never the plan.
        EXPECT_NE(Unzip("nicht das Kennwort", falsch), 0);
        EXPECT_TRUE(!fs::exists(falsch / fall.dateiname) ||
                    !sameBytes(fileBytes(falsch / fall.dateiname), Datenbankinhalt()));

        const fs::path ziel = ordner_ / "entpackt";
        ASSERT_EQ(Unzip(fall.ansiKennwort, ziel), 0);
        std::vector<std::string> namen;
        for (const auto& e : fs::directory_iterator(ziel)) {
            namen.push_back(e.path().filename().string());
        }
        EXPECT_EQ(namen, std::vector<std::string>{fall.dateiname});
        EXPECT_TRUE(sameBytes(fileBytes(ziel / fall.dateiname), Datenbankinhalt()));
        fs::remove_all(ziel);
        fs::remove_all(falsch);
        fs::remove(datei_);
    }
}

TEST_F(Planungsdatei, FilesThatAreNoArchiveStayAsTheyAre) {
    // None of these contents begins with a complete four-byte ZIP signature; PK alone is too
    // short. Not being an archive counts as openable, even for the empty file.
    const std::vector<std::pair<const char*, std::string>> faelle{
        {"plain database", Datenbankinhalt()},
        {"empty file", ""},
        {"short text", "PK"},
    };
    for (const auto& [name, inhalt] : faelle) {
        SCOPED_TRACE(name);
        writeFile(datei_, inhalt);
        const auto ergebnis = EntpackeFallsGepackt(datei_.string(), kKennwort);
        EXPECT_EQ(ergebnis.status, EntpackStatus::NichtGepackt);
        EXPECT_TRUE(ergebnis.oeffenbar());
        EXPECT_TRUE(sameBytes(fileBytes(datei_), inhalt));
    }
    fs::remove(datei_);
    EXPECT_EQ(EntpackeFallsGepackt(datei_.string(), kKennwort).status, EntpackStatus::NichtLesbar);
}

struct FeindlichesArchiv {
    const char* name;
    std::function<void(const fs::path&)> baue;
    EntpackStatus erwartet;
    // An empty text means that the wording is not checked; a refusal still has to bring some
    // message.
    std::string meldung;
    std::uint64_t hoechstGroesse = GroessteEntpackteDatei;
};

TEST_F(Planungsdatei, HostileOrDamagedArchivesAreRefusedAndLeaveTheFileUntouched) {
    const std::string db = Datenbankinhalt();
    // The returned function runs after einEintrag has ended, so it copies its arguments; the
    // lambdas that refer to db and gepackt may do so because both outlive the table.
    const auto einEintrag = [&](std::string name, std::string inhalt, const char* kennwort) {
        return [=](const fs::path& pfad) { SchreibeZip(pfad, {{name, inhalt, kennwort}}); };
    };
    const auto gepackt = [&](const fs::path& pfad) { SchreibeZip(pfad, {{"Beratung.wvo", db}}); };
    // Names are refused for a folder, a parent, a backslash, a leading slash or a drive, even
    // though the content is a proper database. The archive without entries is the bare end record,
    // 4 signature bytes and 18 zero bytes. An unencrypted entry is taken although a password is
    // given.
    const std::vector<FeindlichesArchiv> faelle{
        {"two entries",
         [&](const fs::path& p) {
             SchreibeZip(p, {{"Beratung.wvo", db}, {"b.wvo", db}});
         },
         EntpackStatus::FalscheAnzahl,
         "Das ZIP-Archiv enthält 2 Einträge statt genau einer Beratungsdatei."},
        {"no entry",
         [](const fs::path& p) { writeFile(p, std::string("PK\5\6", 4) + std::string(18, '\0')); },
         EntpackStatus::FalscheAnzahl,
         "Das ZIP-Archiv enthält 0 Einträge statt genau einer Beratungsdatei."},
        {"folder", einEintrag("ordner/Beratung.wvo", db, kKennwort), EntpackStatus::OrdnerImNamen,
         "Der Eintrag \"ordner/Beratung.wvo\" des ZIP-Archivs ist kein bloßer Dateiname."},
        {"parent", einEintrag("../x", db, kKennwort), EntpackStatus::OrdnerImNamen, ""},
        {"parent only", einEintrag("..", db, kKennwort), EntpackStatus::OrdnerImNamen, ""},
        {"backslash", einEintrag("..\\x.wvo", db, kKennwort), EntpackStatus::OrdnerImNamen, ""},
        {"absolute", einEintrag("/tmp/x.wvo", db, kKennwort), EntpackStatus::OrdnerImNamen, ""},
        {"drive", einEintrag("C:x.wvo", db, kKennwort), EntpackStatus::OrdnerImNamen, ""},
        {"no database", einEintrag("Beratung.wvo", std::string(5000, 'x'), kKennwort),
         EntpackStatus::KeineDatenbank, "Der Inhalt des ZIP-Archivs ist keine Beratungsdatei."},
        {"wrong password", einEintrag("Beratung.wvo", db, "anderes Kennwort"),
         EntpackStatus::FalschesKennwort,
         "Das ZIP-Archiv lässt sich mit dem eingestellten Kennwort nicht entpacken."},
        {"unencrypted entry", einEintrag("Beratung.wvo", db, nullptr), EntpackStatus::Entpackt, ""},
        {"truncated",
         [&](const fs::path& p) {
             gepackt(p);
             const auto ganz = fileBytes(p);
             // An archive's directory lies at its end, so the first half of the file has lost it.
             writeFile(p, ganz.substr(0, ganz.size() / 2));
         },
         EntpackStatus::Beschaedigt, "Das ZIP-Archiv ist beschädigt oder unvollständig."},
        {"garbage after signature",
         [](const fs::path& p) { writeFile(p, "PK\3\4" + std::string(3000, 'z')); },
         EntpackStatus::Beschaedigt, ""},
        {"header claims less",
         [&](const fs::path& p) {
             gepackt(p);
             // With half the size claimed the content runs longer than announced; with 100 bytes
             // more, in the next case, it ends early. Both count as damage.
             LuegeBeiDerGroesse(p, static_cast<std::uint32_t>(db.size() / 2));
         },
         EntpackStatus::Beschaedigt, ""},
        {"header claims more",
         [&](const fs::path& p) {
             gepackt(p);
             LuegeBeiDerGroesse(p, static_cast<std::uint32_t>(db.size() + 100));
         },
         EntpackStatus::Beschaedigt, ""},
        {"header claims too much",
         [&](const fs::path& p) {
             gepackt(p);
             // 0xFFFFFF00 is just under 4 GiB and stays clear of 0xFFFFFFFF, which the format
             // reserves for 64-bit sizes. The claim alone exceeds the default limit, though the
             // real content is small.
             LuegeBeiDerGroesse(p, 0xFFFFFF00u);
         },
         EntpackStatus::ZuGross, "Der Inhalt des ZIP-Archivs ist größer als 256 MB."},
        {"content beyond the limit", gepackt, EntpackStatus::ZuGross,
         "Der Inhalt des ZIP-Archivs ist größer als 4096 Bytes.", 4096},
        {"header within the limit, content beyond",
         [&](const fs::path& p) {
             gepackt(p);
             // The claim equals the limit and does not exceed it, so the surplus shows only while
             // the content is being unpacked. The result has to be ZuGross here, not Beschaedigt
             // as for the other understated size.
             LuegeBeiDerGroesse(p, 4096);
         },
         EntpackStatus::ZuGross, "", 4096},
    };
    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        fall.baue(datei_);
        const auto vorher = fileBytes(datei_);
        const auto ergebnis = EntpackeFallsGepackt(datei_.string(), kKennwort, fall.hoechstGroesse);
        EXPECT_EQ(ergebnis.status, fall.erwartet) << ergebnis.meldung;
        if (!fall.meldung.empty()) {
            EXPECT_EQ(ergebnis.meldung, fall.meldung);
        }
        if (fall.erwartet == EntpackStatus::Entpackt) {
            EXPECT_TRUE(sameBytes(fileBytes(datei_), db));
        } else {
            EXPECT_FALSE(ergebnis.oeffenbar());
            EXPECT_FALSE(ergebnis.meldung.empty());
            EXPECT_TRUE(sameBytes(fileBytes(datei_), vorher));
        }
        EXPECT_EQ(DateienImOrdner(), std::vector<std::string>{"Beratung.wvo"});
    }
}

TEST_F(Planungsdatei, ReadOnlyFolderLeavesTheFileAsItIs) {
    writeFile(datei_, Datenbankinhalt());
    // Reading and entering remain allowed, so the file itself can be opened; what fails is
    // creating another file beside it.
    fs::permissions(ordner_, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(ordner_.c_str(), W_OK) == 0) GTEST_SKIP() << "folder stays writable (root)";

    EXPECT_THROW(PackeFuerVersand(datei_.string(), kKennwort), PackFehler);
    EXPECT_TRUE(sameBytes(fileBytes(datei_), Datenbankinhalt()));

    // The folder is made writable for a moment to get a wrapped file, then closed again for the
    // way back.
    fs::permissions(ordner_, fs::perms::owner_all);
    PackeFuerVersand(datei_.string(), kKennwort);
    const auto gepackt = fileBytes(datei_);
    fs::permissions(ordner_, fs::perms::owner_read | fs::perms::owner_exec);
    const auto ergebnis = EntpackeFallsGepackt(datei_.string(), kKennwort);
    EXPECT_EQ(ergebnis.status, EntpackStatus::NichtSchreibbar);
    EXPECT_TRUE(sameBytes(fileBytes(datei_), gepackt));
}

TEST(PackeFuerVersand, MissingFileIsReported) {
    const auto pfad =
        (fs::path(testing::TempDir()) / ("wevo_zip_fehlt-" + std::to_string(::getpid()) + ".wvo"))
            .string();
    fs::remove(pfad);
    EXPECT_THROW(PackeFuerVersand(pfad, kKennwort), PackFehler);
    // A failed wrapping must not create the file it was asked to wrap.
    EXPECT_FALSE(fs::exists(pfad));
}

}  // namespace
