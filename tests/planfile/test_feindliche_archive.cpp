// Archives made to do harm, or damaged on the way: each one is refused with a German reason, the
// archive stays byte for byte as it came, and nothing appears beside it or anywhere else. The
// archives are written byte by byte here, so that they can hold what no ZIP program writes.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "VolleFestplatte.h"
#include "planfile/Archiv.h"
#include "planfile/Ruecklauf.h"
#include "sql/Connection.h"
#include "support/Files.h"

using namespace wevo;
namespace fs = std::filesystem;

namespace {

using test::fileBytes;
using test::sameBytes;
using test::writeFile;

// Builds a small SQLite database once per process and hands out copies of the same bytes. The
// static matters to callers that compare: two calls return identical content, so an unpacked file
// can be checked against a later call.
std::string Datenbankinhalt() {
    static const std::string inhalt = [] {
        const test::TempDir ordner;
        const fs::path pfad = ordner.path() / "vorlage.db";
        {
            sql::Connection db(pfad.string(), sql::OpenMode::Create);
            db.execute("create table ABP_Schueler (ID integer, Name varchar(50))");
            db.execute("insert into ABP_Schueler values (1, 'Ahmadi')");
        }
        // The inner block has closed the connection by now, so the file is complete when its bytes
        // are read.
        return fileBytes(pfad);
    }();
    return inhalt;
}

// Table-driven CRC-32 as ZIP headers carry it, lowest bit first. The table holds the effect of
// eight single-bit steps for each byte value: for 128, seven shifts leave 1 and the eighth step
// gives 0xEDB88320. The register starts with all bits set and is inverted at the end, so empty
// input yields 0.
std::uint32_t Crc32(const std::string& daten) {
    static const auto tabelle = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const unsigned char b : daten) crc = tabelle[(crc ^ b) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Appends the low bytes of the value, least significant first, as ZIP stores its numbers: 0x0800
// in two bytes becomes 00 08. Higher bits are dropped without notice, so the caller picks a width
// that holds the value.
void Haenge(std::string& out, std::uint64_t wert, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((wert >> (8 * i)) & 0xFF);
}

// One entry as it stands in the archive; local header and central directory may disagree.
struct Roheintrag {
    std::string name;
    std::string daten;          // the stored bytes
    std::uint16_t methode = 0;  // 0 stored, 8 deflated
    // Written unchanged into both headers; Zip does not compute it, so a case can set a checksum
    // that does not fit the data.
    std::uint32_t crc = 0;
    std::uint32_t groesse = 0;                    // uncompressed, in the local header
    std::optional<std::uint32_t> zentralGroesse;  // in the central directory, when it differs
    std::uint32_t unixModus = 0;                  // type and permission bits; 0: an MS-DOS entry
    bool utf8 = false;                            // the name is flagged as UTF-8, taken as it is
};

// Makes a consistent stored entry; the cases then falsify single fields. Checksum and size are
// taken from e.daten because the parameter has already been moved from.
Roheintrag Gespeichert(std::string name, std::string inhalt) {
    Roheintrag e;
    e.name = std::move(name);
    e.daten = std::move(inhalt);
    e.crc = Crc32(e.daten);
    e.groesse = static_cast<std::uint32_t>(e.daten.size());
    return e;
}

// Assembles the archive in two strings: local headers with their data go straight into the
// archive, while the matching central directory records are collected aside and appended after the
// last entry. Nothing is checked, so contradictions, duplicate names and empty names are written
// as given.
std::string Zip(const std::vector<Roheintrag>& eintraege) {
    std::string archiv, verzeichnis;
    for (const auto& e : eintraege) {
        // Taken before the local header is appended, because the central record must point at the
        // start of that header.
        const auto stelle = archiv.size();
        // The 26 bytes that both kinds of header share, in the same order. With the 4-byte
        // signature a local header is 30 bytes long, which MitVerfaelschtemByte relies on. The
        // uncompressed size is a parameter because it alone may differ between the two.
        const auto kopf = [&](std::string& out, std::uint32_t groesse) {
            Haenge(out, 20, 2);                  // version needed
            Haenge(out, e.utf8 ? 0x800 : 0, 2);  // flags
            Haenge(out, e.methode, 2);           // compression
            Haenge(out, 0, 2);                   // time
            Haenge(out, 0x21, 2);                // date: 1 January 1980
            Haenge(out, e.crc, 4);
            // The packed size comes from the real data and never from a declared value, so a
            // reader can still find the end of the entry's data.
            Haenge(out, e.daten.size(), 4);
            Haenge(out, groesse, 4);
            Haenge(out, e.name.size(), 2);
            Haenge(out, 0, 2);  // extra field
        };
        Haenge(archiv, 0x04034b50, 4);
        kopf(archiv, e.groesse);
        archiv += e.name + e.daten;

        Haenge(verzeichnis, 0x02014b50, 4);
        // The high byte 3 names Unix as the origin, which gives the mode bits in the external
        // attributes their meaning; without a mode the high byte stays 0 for MS-DOS.
        Haenge(verzeichnis, e.unixModus ? (3 << 8) | 20 : 20, 2);  // made by
        kopf(verzeichnis, e.zentralGroesse.value_or(e.groesse));
        Haenge(verzeichnis, 0, 2);  // comment
        Haenge(verzeichnis, 0, 2);  // disk
        Haenge(verzeichnis, 0, 2);  // internal attributes
        // The Unix mode occupies the upper half of the external attributes: a symbolic link with
        // 0777 has mode 0xA1FF and is written as 0xA1FF0000.
        Haenge(verzeichnis, std::uint64_t{e.unixModus} << 16, 4);
        Haenge(verzeichnis, stelle, 4);
        verzeichnis += e.name;
    }
    const auto verzeichnisStelle = archiv.size();
    archiv += verzeichnis;
    // The end record is exactly 22 bytes long, as its comment is empty. The case without directory
    // entries cuts that many bytes from the end.
    Haenge(archiv, 0x06054b50, 4);
    Haenge(archiv, 0, 4);  // disks
    Haenge(archiv, eintraege.size(), 2);
    Haenge(archiv, eintraege.size(), 2);
    Haenge(archiv, verzeichnis.size(), 4);
    Haenge(archiv, verzeichnisStelle, 4);
    Haenge(archiv, 0, 2);
    return archiv;
}

// A deflate stream of about 2 GB of zero bytes in 13.5 MB: one literal zero, then copies of the
// 258 bytes before, each 13 bits in the fixed code. Its checksum is left out; no reader gets
// that far.
Roheintrag BaueNullenbombe() {
    // 1 + 258 * 8,323,580 = 2,147,483,641 bytes, just below 2^31, so the size still fits the
    // 32-bit header field. At 13 bits a copy, the stream takes about 13.5 million bytes, which the
    // reserve below covers without regrowing.
    constexpr std::uint64_t kKopien = 8'323'580;
    std::string bits;
    bits.reserve(kKopien * 13 / 8 + 16);
    std::uint64_t puffer = 0;
    int anzahl = 0;
    // Collects bits from the lowest upwards and emits full bytes. At most 7 bits remain between
    // calls, so even a 13-bit write leaves the 64-bit buffer far from full.
    const auto schreibe = [&](std::uint64_t wert, int laenge) {
        puffer |= wert << anzahl;
        anzahl += laenge;
        while (anzahl >= 8) {
            bits += static_cast<char>(puffer & 0xFF);
            puffer >>= 8;
            anzahl -= 8;
        }
    };
    // Huffman codes go into the stream highest bit first.
    const auto code = [&](std::uint32_t c, int laenge) {
        std::uint64_t umgekehrt = 0;
        for (int i = 0; i < laenge; ++i) umgekehrt |= ((c >> (laenge - 1 - i)) & 1u) << i;
        schreibe(umgekehrt, laenge);
    };
    schreibe(1, 1);  // last block
    schreibe(1, 2);  // fixed codes
    code(0x30, 8);   // literal 0
    std::uint64_t kopie = 0;
    // The length code is reversed once here rather than in each of the eight million rounds: 0xC5
    // becomes 0xA3. The five bits above it stay zero and form the distance code, so schreibe can
    // emit length and distance together as 13 bits. Distance 1 repeats the last byte, a zero, 258
    // times.
    for (int i = 0; i < 8; ++i) kopie |= ((0xC5u >> (7 - i)) & 1u) << i;  // length 258
    for (std::uint64_t i = 0; i < kKopien; ++i) schreibe(kopie, 13);      // distance code 0: 1
    code(0, 7);                                                           // end of block
    // The last bits rarely fill a byte; here 6 are left over and go out padded with zeros.
    if (anzahl > 0) bits += static_cast<char>(puffer & 0xFF);

    Roheintrag e;
    e.name = "Beratung.wvo";
    e.daten = std::move(bits);
    e.methode = 8;
    e.groesse = static_cast<std::uint32_t>(1 + 258 * kKopien);
    return e;
}

// Built on first use and shared, as generating the stream is costly. Callers that alter the entry
// must do so on a copy.
const Roheintrag& Nullenbombe() {
    static const Roheintrag bombe = BaueNullenbombe();
    return bombe;
}

// Written through libzip, with its encryption.
std::string Verschluesselt(const std::string& inhalt, zip_uint16_t verfahren,
                           const char* kennwort) {
    const test::TempDir ordner;
    const fs::path pfad = ordner.path() / "verschluesselt.zip";
    int fehler = 0;
    zip_t* archiv = zip_open(pfad.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &fehler);
    EXPECT_NE(archiv, nullptr);
    // EXPECT_NE does not end the function, so the null archive has to be caught before libzip is
    // given it.
    if (!archiv) return {};
    // The final 0 leaves the buffer with the caller. libzip reads it only in zip_close, so inhalt
    // has to live until then, which the reference parameter ensures.
    zip_source_t* quelle = zip_source_buffer(archiv, inhalt.data(), inhalt.size(), 0);
    const auto index = zip_file_add(archiv, "Beratung.wvo", quelle, 0);
    EXPECT_EQ(zip_file_set_encryption(archiv, index, verfahren, kennwort), 0);
    // Packing, encrypting and writing happen here; before this call there is no finished file to
    // read.
    EXPECT_EQ(zip_close(archiv), 0);
    return fileBytes(pfad);
}

// Flips a byte of the first entry's data, after its encryption header.
std::string MitVerfaelschtemByte(std::string archiv) {
    // Reads a two-byte length, low byte first. The casts to unsigned char keep bytes from 0x80
    // upwards from turning negative and filling the higher bits.
    const auto laenge = [&](std::size_t stelle) {
        return static_cast<unsigned char>(archiv[stelle]) |
               static_cast<std::size_t>(static_cast<unsigned char>(archiv[stelle + 1])) << 8;
    };
    // Skips the 30 fixed bytes, the name and extra field whose lengths stand at 26 and 28, and the
    // 12-byte encryption header, then goes 20 bytes into the content. With a 12-character name and
    // no extra field that is offset 74. Leaving the encryption header intact means the password
    // check still passes and the damage shows up only in the content.
    archiv[30 + laenge(26) + laenge(28) + 12 + 20] ^= 0x5A;
    return archiv;
}

class FeindlichesArchiv : public testing::Test {
  protected:
    // The planning file lies one level below the temporary folder, so that an entry such as
    // "../x.wvo", if it were followed, would land in oben_, where NurDiePlanungsdatei looks.
    void SetUp() override {
        ordner_ = oben_ / "Schule";
        fs::create_directories(ordner_);
        datei_ = ordner_ / "Beratung.wvo";
    }

    // Nothing but the planning file, a plain file, in its folder, and nothing above it.
    void NurDiePlanungsdatei() const {
        std::vector<std::string> namen;
        for (const auto& e : fs::recursive_directory_iterator(oben_)) {
            namen.push_back(fs::relative(e.path(), oben_).string());
        }
        // Directory iteration has no fixed order, so the names are sorted before they are
        // compared.
        std::sort(namen.begin(), namen.end());
        EXPECT_EQ(namen, (std::vector<std::string>{"Schule", "Schule/Beratung.wvo"}));
        // symlink_status does not follow links; a link to a regular file would therefore fail
        // here.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(datei_)));
    }

    test::TempDir tmp_;
    // Initialised from tmp_, so it must stay declared after it.
    const fs::path oben_ = tmp_.path();
    fs::path ordner_, datei_;
};

struct Fall {
    const char* name;
    // A function rather than the bytes, so that an archive is built only when its case runs and
    // the large ones are not all held at once.
    std::function<std::string()> archiv;
    EntpackStatus erwartet;
    std::string meldung;  // empty: any German reason
};

// Runs all cases through one loop: write the archive, unwrap it, compare status and message, then
// check that file and folder are unchanged. A new case needs just an entry in the list.
TEST_F(FeindlichesArchiv, IsRefusedAndLeavesTheArchiveAndItsFolderAsTheyWere) {
    const std::string db = Datenbankinhalt();
    // An absolute target outside the fixture's folder, which NurDiePlanungsdatei cannot see and
    // the loop checks separately. The process id keeps parallel runs apart.
    const std::string ausbruch =
        (fs::temp_directory_path() / ("wevo-ausbruch-" + std::to_string(::getpid()) + ".wvo"))
            .string();
    // The returned function copies name and db, since name ends with this call while the function
    // runs later in the loop.
    const auto unter = [&](std::string name) {
        return [=] {
            auto e = Gespeichert(name, db);
            e.utf8 = true;
            return Zip({e});
        };
    };
    const auto ordnerImNamen = [](const std::string& name) {
        return "Der Eintrag \"" + name + "\" des ZIP-Archivs ist kein bloßer Dateiname.";
    };
    const std::string zuGross = "Der Inhalt des ZIP-Archivs ist größer als 256 MB.";
    const std::string beschaedigt = "Das ZIP-Archiv ist beschädigt oder unvollständig.";
    const std::string falschesKennwort =
        "Das ZIP-Archiv lässt sich mit dem eingestellten Kennwort nicht entpacken.";

    std::vector<Fall> faelle = {
        {"parent folder", unter("../x.wvo"), EntpackStatus::OrdnerImNamen,
         ordnerImNamen("../x.wvo")},
        {"absolute path", unter(ausbruch), EntpackStatus::OrdnerImNamen, ordnerImNamen(ausbruch)},
        {"climbing through a folder", unter("a/../../b.wvo"), EntpackStatus::OrdnerImNamen,
         ordnerImNamen("a/../../b.wvo")},
        {"backslashes", unter("..\\..\\x.wvo"), EntpackStatus::OrdnerImNamen,
         ordnerImNamen("..\\..\\x.wvo")},
        {"drive letter", unter("C:\\x.wvo"), EntpackStatus::OrdnerImNamen,
         ordnerImNamen("C:\\x.wvo")},
        {"empty name", unter(""), EntpackStatus::OrdnerImNamen, ordnerImNamen("")},
        {"terminal control sequence",
         unter("\x7f\xc2\x9b"
               "2J/x.wvo"),
         EntpackStatus::OrdnerImNamen, ordnerImNamen("??2J/x.wvo")},
        {"very long name", unter("../" + std::string(200, 'a') + ".wvo"),
         EntpackStatus::OrdnerImNamen, ordnerImNamen("../" + std::string(77, 'a') + "…")},
        {"long name cut before a whole character", unter("/" + std::string(79, 'a') + "öö"),
         EntpackStatus::OrdnerImNamen, ordnerImNamen("/" + std::string(79, 'a') + "…")},
        {"symbolic link",
         [&] {
             // A symbolic link's content is its target path. The entry is expected to be judged by
             // that content, which is no database, and no link may appear at either place.
             auto link = Gespeichert("Beratung.wvo", ausbruch);
             link.unixModus = S_IFLNK | 0777;
             return Zip({link});
         },
         EntpackStatus::KeineDatenbank, "Der Inhalt des ZIP-Archivs ist keine Beratungsdatei."},
        {"an Access 97 database",
         [] {
             // The explicit length 20 keeps the embedded zeros; without it the string would end
             // before its first character. 20 + 1 + 4075 bytes make 4096.
             std::string jet3 = std::string("\0\1\0\0Standard Jet DB\0", 20) + '\0';
             return Zip({Gespeichert("Beratung.wvo", jet3 + std::string(4075, '\0'))});
         },
         EntpackStatus::KeineDatenbank,
         "Der Inhalt des ZIP-Archivs ist eine Access-97-Datenbank (Jet 3); WeVO öffnet nur "
         "Access-2000-Datenbanken (Jet 4)."},
        {"duplicate names",
         [&] {
             return Zip({Gespeichert("Beratung.wvo", db), Gespeichert("Beratung.wvo", db)});
         },
         EntpackStatus::FalscheAnzahl,
         "Das ZIP-Archiv enthält 2 Einträge statt genau einer Beratungsdatei."},
        {"2 GB of zeros, declared", [] { return Zip({Nullenbombe()}); }, EntpackStatus::ZuGross,
         zuGross},
        {"2 GB of zeros, declared as 64 kB",
         [] {
             auto bombe = Nullenbombe();
             // Both headers now claim 65,536 bytes, so the declared size alone gives no reason to
             // refuse; the contradiction appears only while unpacking.
             bombe.groesse = 64 * 1024;
             return Zip({bombe});
         },
         EntpackStatus::Beschaedigt, beschaedigt},
        {"central directory lies about the size",
         [&] {
             auto e = Gespeichert("Beratung.wvo", db);
             e.zentralGroesse = e.groesse / 2;
             return Zip({e});
         },
         EntpackStatus::Beschaedigt, beschaedigt},
        {"checksum does not match",
         [&] {
             auto e = Gespeichert("Beratung.wvo", db);
             e.crc ^= 1;
             return Zip({e});
         },
         EntpackStatus::Beschaedigt, beschaedigt},
        {"encrypted content altered",
         [&] {
             // The expected reason is the password, not damage: the traditional method checks a
             // password so weakly that a wrong one can pass, and unreadable content afterwards
             // looks the same in both cases.
             return MitVerfaelschtemByte(
                 Verschluesselt(db, ZIP_EM_TRAD_PKWARE, StandardArchivKennwort.data()));
         },
         EntpackStatus::FalschesKennwort, falschesKennwort},
        {"directory without entries",
         [&] {
             auto archiv = Zip({Gespeichert("Beratung.wvo", db)});
             // Joins everything before the central record to the 22-byte end record, which still
             // announces one entry and the directory's old size and position.
             return archiv.substr(0, archiv.rfind("PK\1\2")) + archiv.substr(archiv.size() - 22);
         },
         EntpackStatus::Beschaedigt, beschaedigt},
    };
    // another ZIP program's methods are named as what they are, not as damage
    const auto fremd = [](const std::string& was) {
        // The verb follows from the description: one that contains "verschlüsselt" gets
        // "entschlüsseln", while "mit LZMA gepackt" gets "entpacken".
        return was + ", das WeVO nicht " +
               (was.find("verschlüsselt") != std::string::npos ? "entschlüsseln" : "entpacken") +
               " kann. Beratungsdateien werden mit Deflate gepackt und mit dem herkömmlichen "
               "ZIP-Kennwort (ZipCrypto) verschlüsselt.";
    };
    for (const auto& [methode, name] :
         {std::pair<std::uint16_t, const char*>{9, "Deflate64"}, {14, "LZMA"}, {98, "PPMd"}}) {
        // Skipped when the linked libzip can unpack the method, because the refusal as a foreign
        // method would then not be the expected result.
        if (zip_compression_method_supported(methode, 0)) continue;
        faelle.push_back(
            {name,
             [&db, m = methode] {
                 auto e = Gespeichert("Beratung.wvo", db);
                 // Only the method number changes; the data stays stored as it was.
                 e.methode = m;
                 return Zip({e});
             },
             EntpackStatus::FremdesVerfahren,
             fremd(std::string("Der Inhalt des ZIP-Archivs ist mit ") + name + " gepackt")});
    }
    // The 1 asks for encrypting, since the test has to write such an archive itself.
    if (zip_encryption_method_supported(ZIP_EM_AES_256, 1)) {
        faelle.push_back({"AES with another password",
                          [&] { return Verschluesselt(db, ZIP_EM_AES_256, "anderes Kennwort"); },
                          EntpackStatus::FalschesKennwort,
                          "Das ZIP-Archiv ist mit AES verschlüsselt und lässt sich mit dem "
                          "eingestellten Kennwort nicht entpacken."});
    }

    for (const auto& fall : faelle) {
        SCOPED_TRACE(fall.name);
        writeFile(datei_, fall.archiv());
        const auto vorher = fileBytes(datei_);
        const auto ergebnis = EntpackeFallsGepackt(datei_.string(), StandardArchivKennwort);
        EXPECT_EQ(ergebnis.status, fall.erwartet) << ergebnis.meldung;
        EXPECT_EQ(ergebnis.meldung, fall.meldung);
        EXPECT_TRUE(sameBytes(fileBytes(datei_), vorher));
        NurDiePlanungsdatei();
        // Asks about the path itself, so that even a dangling link left there would be noticed.
        EXPECT_FALSE(fs::exists(fs::symlink_status(ausbruch)));

        // A returned file is unwrapped on a copy; the teacher's list gets the same reason.
        try {
            // The constructor is expected to throw; reaching the next line is the failure.
            // ADD_FAILURE lets the remaining cases run.
            Ruecklaufdatei ruecklauf(datei_.string(), StandardArchivKennwort);
            ADD_FAILURE() << "returned file opened";
        } catch (const RuecklaufFehler& e) {
            EXPECT_NE(std::string(e.what()).find(ergebnis.meldung), std::string::npos) << e.what();
        }
        EXPECT_TRUE(sameBytes(fileBytes(datei_), vorher));
    }
}

// What a sound archive carries becomes the planning file under the archive's own name, however
// the entry is named and however it is encrypted.
TEST_F(FeindlichesArchiv, ASoundEntryBecomesThePlanningFileWhateverItsName) {
    const std::string db = Datenbankinhalt();
    std::vector<std::pair<const char*, std::function<std::string()>>> faelle = {
        {"another name", [&] { return Zip({Gespeichert("Ahmadi_Yasmin_EF a_EF.1.wvo", db)}); }},
    };
    if (zip_encryption_method_supported(ZIP_EM_AES_256, 0)) {
        faelle.emplace_back("AES with the archive password", [&] {
            return Verschluesselt(db, ZIP_EM_AES_256, StandardArchivKennwort.data());
        });
    }
    for (const auto& [name, archiv] : faelle) {
        SCOPED_TRACE(name);
        writeFile(datei_, archiv());
        const auto ergebnis = EntpackeFallsGepackt(datei_.string(), StandardArchivKennwort);
        EXPECT_EQ(ergebnis.status, EntpackStatus::Entpackt) << ergebnis.meldung;
        // The unpacked bytes have replaced the archive under the same path, so the entry's own
        // name must not show up in the folder either.
        EXPECT_TRUE(sameBytes(fileBytes(datei_), db));
        NurDiePlanungsdatei();
    }
}

TEST_F(FeindlichesArchiv, AFullDiskWhileUnpackingLeavesTheArchiveAndNothingBesideIt) {
    writeFile(datei_,
              Verschluesselt(Datenbankinhalt(), ZIP_EM_TRAD_PKWARE, StandardArchivKennwort.data()));
    const auto vorher = fileBytes(datei_);
    // Starts with the opposite of the expected status, so the check below cannot pass on the
    // initial value.
    EntpackErgebnis ergebnis{EntpackStatus::Entpackt, {}};
    {
        // Confined to this block so that the comparison and the second attempt below run after
        // platte is destroyed.
        test::VolleFestplatte platte(1000);
        ergebnis = EntpackeFallsGepackt(datei_.string(), StandardArchivKennwort);
    }
    EXPECT_EQ(ergebnis.status, EntpackStatus::NichtSchreibbar);
    // rfind with position 0 tests for a prefix; the text after the colon is left open.
    EXPECT_EQ(ergebnis.meldung.rfind("Die entpackte Datei kann nicht neben dem ZIP-Archiv "
                                     "angelegt werden: ",
                                     0),
              0u)
        << ergebnis.meldung;
    EXPECT_TRUE(sameBytes(fileBytes(datei_), vorher));
    NurDiePlanungsdatei();

    // The same archive unpacks once the shortage is over, which shows that the failed attempt left
    // nothing in the way.
    EXPECT_EQ(EntpackeFallsGepackt(datei_.string(), StandardArchivKennwort).status,
              EntpackStatus::Entpackt);
    EXPECT_TRUE(sameBytes(fileBytes(datei_), Datenbankinhalt()));
}

}  // namespace
