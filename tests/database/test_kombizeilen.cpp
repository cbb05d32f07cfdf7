/*
 * Checks how rows about pairs of subjects travel from the database into the rule object that the
 * combination checker asks. LeseKombiZeilen selects the rows of one kind, '-' for forbidden pairs
 * and '+' for couplings, and Lade turns each of them into two entries, one for either direction.
 * On the way, padding is trimmed, a missing course type becomes an empty text and the language
 * flag is looked up with the subject. Both tests share one small in-memory set of rows that holds
 * these odd values on purpose.
 */
#include <gtest/gtest.h>

// The rule rows of forbidden combinations and of the school profile as the storage layer reads
// them for the combination checker.
#include "database/Pruefdaten.h"
#include "supplementary/Kombinationsregeln.h"

using namespace wevo;

namespace {

// Subjects and rule rows with the columns of the planning database.
sql::Connection RegelDatenbank() {
    auto db = sql::Connection::inMemory();
    // The awkward values are intended: 'CH ' and ' GK ' carry spaces, CH has no language flag, and
    // XX refers to the ID 99, for which there is no subject.
    db.execute(
        "CREATE TABLE ABP_Faecher (ID INTEGER, FachKrz VARCHAR(20) NOT NULL, "
        "StatistikKrz VARCHAR(2) NOT NULL, IstSprache VARCHAR(1));"
        "CREATE TABLE ABP_NichtMoeglAbiFachKombi (Fach1_Krz VARCHAR(20) NOT NULL, "
        "Fach2_Krz VARCHAR(20) NOT NULL, Fach1_ID INTEGER, Fach2_ID INTEGER, Kursart1 "
        "VARCHAR(5), Kursart2 VARCHAR(5), Phase VARCHAR(10), PK VARCHAR(30), Typ VARCHAR(1));"
        "INSERT INTO ABP_Faecher VALUES (1, 'FR', 'F', 'J'), (2, 'LA', 'L', 'J'), "
        "(3, 'BI', 'BI', 'N'), (4, 'CH', 'CH', NULL);"
        "INSERT INTO ABP_NichtMoeglAbiFachKombi VALUES "
        "('LA', 'FR', 2, 1, NULL, NULL, 'E1Q4', '1--2--', '-'),"
        "('BI', 'CH', 3, 4, 'LK', 'GK', 'Q1Q4', '3-LK-4-GK+', '+'),"
        "('CH ', 'LA', 4, 2, ' GK ', NULL, 'Q1', '2--4-GK-', '-'),"
        "('FR', 'XX', 1, 99, 'LK', 'LK', 'Q1', '1-LK-99-LK-', '-')");
    return db;
}

}  // namespace

TEST(KombiRegeln, ForbiddenCombinationsReadOrderedWithLanguageFlags) {
    auto db = RegelDatenbank();
    Kombinationsregeln k{Regelart::Verboten};
    k.Lade(LeseKombiZeilen(db, Regelart::Verboten));
    const auto& p = k.Paare();
    // Three rows of type '-' give six entries, since each pair is listed from both sides.
    ASSERT_EQ(p.size(), 6u);
    // The rows come ordered by their first subject, CH, FR, LA, and not as inserted, with the
    // reversed entry right behind each. XX without a subject row and CH with a NULL flag both
    // count as no foreign language, and the row is kept all the same.
    struct Erwartet {
        const char *fach1, *kursart1, *fach2, *kursart2;
        bool fs1, fs2;
    } erwartet[] = {
        {"CH", "GK", "LA", "", false, true},   {"LA", "", "CH", "GK", true, false},
        {"FR", "LK", "XX", "LK", true, false}, {"XX", "LK", "FR", "LK", false, true},
        {"LA", "", "FR", "", true, true},      {"FR", "", "LA", "", true, true},
    };
    for (std::size_t i = 0; i < p.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p[i].Seite1.Fach, erwartet[i].fach1);
        EXPECT_EQ(p[i].Seite1.Kursart, erwartet[i].kursart1);
        EXPECT_EQ(p[i].Seite2.Fach, erwartet[i].fach2);
        EXPECT_EQ(p[i].Seite2.Kursart, erwartet[i].kursart2);
        EXPECT_EQ(p[i].Seite1.IstFS, erwartet[i].fs1);
        EXPECT_EQ(p[i].Seite2.IstFS, erwartet[i].fs2);
    }
}

TEST(KombiRegeln, ProfileReadsOnlyCouplings) {
    auto db = RegelDatenbank();
    Kombinationsregeln p{Regelart::Profil};
    p.Lade(LeseKombiZeilen(db, Regelart::Profil));
    // One row of type '+' seen from both sides: first BI as LK with CH as GK, then CH leading.
    ASSERT_EQ(p.Paare().size(), 2u);
    EXPECT_EQ(p.Paare()[0].Seite1.Fach, "BI");
    EXPECT_EQ(p.Paare()[0].Seite1.Kursart, "LK");
    EXPECT_EQ(p.Paare()[0].Seite2.Kursart, "GK");
    EXPECT_EQ(p.Paare()[1].Seite1.Fach, "CH");

    db.execute("delete from ABP_NichtMoeglAbiFachKombi where Typ='+'");
    // Loading again replaces what the object held before. If it added to it, the two old entries
    // would remain and HatRegeln would still be true.
    p.Lade(LeseKombiZeilen(db, Regelart::Profil));
    EXPECT_FALSE(p.HatRegeln());
}
