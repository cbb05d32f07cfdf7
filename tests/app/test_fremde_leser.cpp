// Every planning file a writing subcommand of wevo-cli makes (edit --write saving as the window
// saves among them) is read by the two independent Jet readers that install here, mdb-reader and
// mdbtools, with the tables, columns and values our reader reads from it (the structure check
// runs on each as it is written: StructureCheckOn.cpp).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Programmlauf.h"
#include "jet/IndependentReaders.h"
#include "jet/Reader.h"

namespace fs = std::filesystem;

namespace {

using wevo::test::Cli;
using wevo::test::Q;

const fs::path kDemo = fs::path(WEVO_DATA_DIR) / "demo";

// The Jet 4 files below the folder (a file packed for sending is none).
std::vector<fs::path> JetDateienIn(const fs::path& ordner) {
    std::vector<fs::path> dateien;
    for (const auto& eintrag : fs::recursive_directory_iterator(ordner)) {
        if (eintrag.path().extension() != ".wvo" && eintrag.path().extension() != ".mdb") continue;
        if (wevo::test::fileBytes(eintrag.path()).substr(4, 15) == "Standard Jet DB")
            dateien.push_back(eintrag.path());
    }
    return dateien;
}

TEST(FremdeLeser, LesenJedeDateiDieEinBefehlSchreibt) {
    wevo::test::TempDir ordner;
    const auto jahrgang = ordner.file("jahrgang.wvo");
    const auto schueler = ordner.file("schueler.wvo");
    const auto ausgabe = fs::path(ordner.file("aus"));
    fs::create_directory(ausgabe);
    struct Schritt {
        std::string aufruf;
        fs::path liest;  // the file or folder whose Jet files are read afterwards
    };
    const Schritt schritte[] = {
        {"new " + Q(kDemo / "gymnasium-sammeldatei.json") + " " + Q(jahrgang), jahrgang},
        {"new " + Q(kDemo / "gymnasium.json") + " " + Q(schueler), schueler},
        {"check " + Q(jahrgang) + " --write", jahrgang},
        {"edit " + Q(jahrgang) + " --student 1 --write D:EF.1=S E:EF.1=S", jahrgang},
        {"collect " + Q(jahrgang) + " " + Q(schueler), jahrgang},
        {"compact " + Q(jahrgang), jahrgang},
        {"split " + Q(jahrgang) + " --out " + Q(ausgabe / "austeilen"), ausgabe / "austeilen"},
        {"export " + Q(schueler) + " " + Q(ordner.file("alt.sqlite")), schueler},
        {"import " + Q(ordner.file("alt.sqlite")) + " " + Q(ausgabe / "neu.wvo"),
         ausgabe / "neu.wvo"},
        {"reduce " + Q(jahrgang) + " --student 1", ordner.path()},
    };
    std::size_t gelesen = 0;
    for (const Schritt& schritt : schritte) {
        SCOPED_TRACE(schritt.aufruf);
        const auto lauf = Cli(schritt.aufruf);
        ASSERT_LT(lauf.status, 2) << lauf.fehler;  // 1: the check has messages
        const auto dateien = fs::is_directory(schritt.liest) ? JetDateienIn(schritt.liest)
                                                             : std::vector{schritt.liest};
        EXPECT_FALSE(dateien.empty());
        for (const fs::path& datei : dateien) {
            SCOPED_TRACE(datei.string());
            const wevo::jet::Database db = wevo::jet::readFile(datei.string());
            EXPECT_FALSE(db.tables.empty());
            wevo::jet::testing::expectMdbReaderReads(db, datei.string());
            wevo::jet::testing::expectMdbToolsRead(db, datei.string());
            ++gelesen;
        }
    }
    EXPECT_GE(gelesen, std::size(schritte) + 6);  // the split's 7 student files among them
}

}  // namespace
