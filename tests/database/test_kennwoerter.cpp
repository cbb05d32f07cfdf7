// Program passwords: the scrambled form of older files, the salted hash written for new
// passwords, and teacher rows.

#include <gtest/gtest.h>

#include "database/Kennwoerter.h"
#include "database/Schema.h"
#include "support/PlanningFiles.h"

namespace wevo {
namespace {

TEST(Verwuerfle, IsItsOwnInverseAndHidesTheText) {
    // The texts cover the empty string, multi-byte characters and a control character, because the
    // scrambling has to give back the same bytes whatever the text holds.
    for (std::string text : {"", "geheim", "Äpfel & Öl — ß", "Kennwort mit 😀 Emoji", "a\x7f~ "}) {
        const std::string s = Verwuerfle(text);
        EXPECT_EQ(Verwuerfle(s), text);
        if (!text.empty()) {
            EXPECT_NE(s, text);
        }
        // A zero byte would end the value early wherever it is handled as a C string, so none may
        // arise.
        EXPECT_EQ(s.find('\0'), std::string::npos);
    }
}

TEST(GespeicherteKennwoerter, HashIsSaltedAndBothFormsVerify) {
    const std::string hash = KennwortHash("Lehrer#2019");
    EXPECT_TRUE(IstKennwortHash(hash));
    EXPECT_EQ(hash.find("Lehrer"), std::string::npos);
    // The salt differs on each call, so two hashes of one password are unequal. A password can be
    // checked only through PruefeKennwort, not by comparing stored values.
    EXPECT_NE(KennwortHash("Lehrer#2019"), hash);
    EXPECT_TRUE(PruefeKennwort("Lehrer#2019", hash));
    EXPECT_FALSE(PruefeKennwort("lehrer#2019", hash));
    EXPECT_FALSE(PruefeKennwort("", hash));

    const std::string alt = Verwuerfle("Schule");
    EXPECT_FALSE(IstKennwortHash(alt));
    EXPECT_TRUE(PruefeKennwort("Schule", alt));
    EXPECT_FALSE(PruefeKennwort("Schule ", alt));

    // A damaged hash must be answered with false instead of an exception or a match: missing
    // parts, a count that is no number, empty salt and key, and a count of zero.
    for (std::string kaputt : {"$pbkdf2-sha256$", "$pbkdf2-sha256$x$AAAA$AAAA",
                               "$pbkdf2-sha256$1000$$", "$pbkdf2-sha256$0$AAAA$AAAA"}) {
        EXPECT_FALSE(PruefeKennwort("", kaputt)) << kaputt;
    }
}

TEST(GespeicherteKennwoerter, NewTeacherStartsWithTheSchoolsValueAndGetsAHash) {
    auto db = sql::Connection::inMemory();
    ErzeugeSchema(db);
    db.execute("insert into ABP_Schuldaten (Kennwort) values (:K)", {{"K", Verwuerfle("Schule")}});
    // The apostrophe would end an SQL string literal, so the name has to reach the statements as a
    // bound value. The new row takes over the school's scrambled value unchanged; a hash appears
    // only once a password is set.
    LegeLehrerAn(db, "O'Brien");
    EXPECT_EQ(test::textOf(db, "select Kennwort from ABP_Lehrer"), Verwuerfle("Schule"));
    SetzeLehrerKennwort(db, "O'Brien", "neu!");
    const std::string stored = test::textOf(db, "select Kennwort from ABP_Lehrer");
    EXPECT_TRUE(IstKennwortHash(stored));
    EXPECT_TRUE(PruefeKennwort("neu!", stored));
}

}  // namespace
}  // namespace wevo
