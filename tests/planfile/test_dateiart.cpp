// The kind of a planning file, told by its first bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "planfile/Dateiart.h"

using namespace wevo;

namespace {

// Page 0 of a Jet or ACE database up to its version byte.
std::string Seite0(const char* engine, char version) {
    // The explicit length 4 is needed because a string built from the bare literal would end at
    // its leading NUL and be empty. Those four bytes, the 15-character engine name and its NUL
    // fill offsets 0 to 19, which puts the version byte at offset 20.
    return std::string("\0\1\0\0", 4) + engine + std::string(1, '\0') + std::string(1, version) +
           std::string(11, '\0');
}

TEST(Dateiart, AnDenErstenBytes) {
    struct Fall {
        const char* name;
        std::string anfang;
        Dateiart art;
    };
    // Cutting to 20 bytes ends right before the version byte, so the engine name alone must not
    // decide the kind. The ZIP entry is given without a length and therefore reaches the function
    // as five bytes, up to its first NUL.
    const std::vector<Fall> faelle = {
        {"SQLite", std::string("SQLite format 3\0\x10\0", 19), Dateiart::Sqlite},
        {"ZIP entry", "PK\3\4\x14\0\0\0", Dateiart::Zip},
        {"empty ZIP", std::string("PK\5\6\0\0", 6), Dateiart::Zip},
        {"Jet 3", Seite0("Standard Jet DB", 0), Dateiart::Jet3},
        {"Jet 4", Seite0("Standard Jet DB", 1), Dateiart::Jet4},
        {"ACE", Seite0("Standard ACE DB", 2), Dateiart::Ace},
        {"Jet name, later version", Seite0("Standard Jet DB", 3), Dateiart::Ace},
        {"Jet 4 cut before its version", Seite0("Standard Jet DB", 1).substr(0, 20),
         Dateiart::Andere},
        {"SQLite cut", "SQLite form", Dateiart::Andere},
        {"empty", "", Dateiart::Andere},
        {"text", "Name;Vorname;Klasse\n", Dateiart::Andere},
    };
    for (const auto& f : faelle) EXPECT_EQ(DateiartDesAnfangs(f.anfang), f.art) << f.name;
}

TEST(Dateiart, NurJet3UndAceWerdenMitNamenAbgelehnt) {
    EXPECT_NE(AblehnungDerArt(Dateiart::Jet3).find("Access-97-Datenbank (Jet 3)"),
              std::string::npos);
    EXPECT_NE(AblehnungDerArt(Dateiart::Ace, "Der Inhalt").find("Der Inhalt ist eine Access-2007"),
              std::string::npos);
    // An empty text does not mean a readable planning file: Andere gets none either.
    for (auto art : {Dateiart::Jet4, Dateiart::Sqlite, Dateiart::Zip, Dateiart::Andere})
        EXPECT_EQ(AblehnungDerArt(art), "");
}

}  // namespace
