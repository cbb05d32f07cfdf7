// Jet databases at every opening of wevo-cli: each subcommand that opens a planning file reads a
// Jet 4 file through its working database and refuses, in one German line naming the file and
// leaving it as it was, Jet 3 and ACE databases, cut Jet files, a foreign database password, and
// a Jet database that is no planning file — also wrapped in an archive.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Programmlauf.h"
#include "planfile/Archiv.h"

namespace fs = std::filesystem;

namespace {

using wevo::test::Cli;
using wevo::test::fileBytes;
using wevo::test::Q;

const fs::path kSamples = fs::path(WEVO_SHARED_DIR) / "jet" / "samples";

std::string Muster(const char* name) {
    return fileBytes((kSamples / name).string());
}

// Page 0 of a Jet 4 sample with another engine's version byte.
std::string MitVersion(std::string datei, char version, const char* engine = nullptr) {
    datei[0x14] = version;
    if (engine) datei.replace(4, 15, engine);
    return datei;
}

struct Fall {
    const char* was;
    std::string inhalt;
    const char* ursache;
    bool exportierbar = false;  // a Jet database that is no planning file, exported as it is
};

std::vector<Fall> Faelle() {
    const auto jet4 = Muster("testV2000.mdb");
    return {
        {"Jet 3", MitVersion(jet4, 0), "ist eine Access-97-Datenbank (Jet 3)"},
        {"ACE", MitVersion(jet4, 2, "Standard ACE DB"), "ist eine Access-2007-Datenbank (ACE"},
        {"Jet 4 cut inside its pages", jet4.substr(0, 3 * 4096 + 100), ""},
        {"foreign database password", Muster("password_V2000_with-password.mdb"),
         "anderen als dem eingestellten Datenbank-Kennwort", true},
        {"no planning file", jet4, "ihr fehlt die Tabelle ABP_Schuldaten", true},
    };
}

// Every subcommand that opens a planning file, with the file at `datei`.
std::vector<std::string> Aufrufe(const fs::path& datei, const wevo::test::TempDir& ordner) {
    return {"check " + Q(datei),
            "check --write " + Q(datei),
            "print " + Q(datei) + " --pdf " + Q(ordner.file("bogen.pdf")),
            "reduce " + Q(datei) + " --student 1",
            "split " + Q(datei) + " --out " + Q(ordner.file("austeilen")),
            "collect " + Q(datei) + " " + Q(datei),
            "export " + Q(datei) + " " + Q(ordner.file("aus.sqlite"))};
}

TEST(JetDateien, JedesOeffnenLehntAbWasEsNichtLesenKannUndLaesstDieDatei) {
    for (const bool gepackt : {false, true}) {
        for (const auto& f : Faelle()) {
            wevo::test::TempDir ordner;
            const auto datei = fs::path(ordner.file("jahrgang.wvo"));
            for (const auto& aufruf : Aufrufe(datei, ordner)) {
                wevo::test::writeFile(datei.string(), f.inhalt);
                if (gepackt) {
                    wevo::PackeFuerVersand(datei.string(), wevo::StandardArchivKennwort);
                }
                const auto vorher = fileBytes(datei.string());
                if (aufruf.starts_with("export") && f.exportierbar) continue;
                SCOPED_TRACE(std::string(f.was) + (gepackt ? ", wrapped: " : ": ") + aufruf);
                const auto lauf = Cli(aufruf);
                EXPECT_EQ(lauf.status, 2) << lauf.aus << lauf.fehler;
                EXPECT_NE(lauf.fehler.find(datei.string()), std::string::npos) << lauf.fehler;
                EXPECT_NE(lauf.fehler.find(f.ursache), std::string::npos) << lauf.fehler;
                // reduce opens the file itself, as the window does, and unwraps it in place
                if (!(gepackt && aufruf.starts_with("reduce"))) {
                    EXPECT_EQ(fileBytes(datei.string()), vorher);
                }
                EXPECT_EQ(wevo::test::filesIn(ordner.path()),
                          std::set<std::string>{"jahrgang.wvo"});
            }
        }
    }
}

}  // namespace
