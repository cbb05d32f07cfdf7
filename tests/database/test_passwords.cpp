// Program passwords: the scrambled form of older files, the salted hash written for new
// passwords, teacher rows, and the acceptance rules of the password dialog.

#include <gtest/gtest.h>

#include "database/Passwords.h"
#include "database/Schema.h"
#include "support/PlanningFiles.h"

namespace wevo {
namespace {

TEST(Scramble, IsItsOwnInverseAndHidesTheText) {
    // The samples include the empty text, characters of two to four UTF-8 bytes, and the blank,
    // '~' and 0x7f at the edges of the printable ASCII range.
    for (std::string text : {"", "geheim", "Äpfel & Öl — ß", "Kennwort mit 😀 Emoji", "a\x7f~ "}) {
        const std::string s = Scramble(text);
        EXPECT_EQ(Scramble(s), text);
        // The empty text has nothing to hide, so only the others must look different when
        // scrambled.
        if (!text.empty()) {
            EXPECT_NE(s, text);
        }
        EXPECT_EQ(s.find('\0'), std::string::npos);
    }
}

TEST(StoredPasswords, HashIsSaltedAndBothFormsVerify) {
    const std::string hash = KennwortHash("Lehrer#2019");
    EXPECT_TRUE(IstKennwortHash(hash));
    EXPECT_EQ(hash.find("Lehrer"), std::string::npos);
    // The same password hashed again gives another value because of the new salt. Stored hashes
    // therefore cannot be compared with each other, only checked with PruefeKennwort.
    EXPECT_NE(KennwortHash("Lehrer#2019"), hash);
    EXPECT_TRUE(PruefeKennwort("Lehrer#2019", hash));
    EXPECT_FALSE(PruefeKennwort("lehrer#2019", hash));
    EXPECT_FALSE(PruefeKennwort("", hash));

    const std::string alt = Scramble("Schule");
    EXPECT_FALSE(IstKennwortHash(alt));
    EXPECT_TRUE(PruefeKennwort("Schule", alt));
    // The trailing blank counts: PruefeKennwort does not trim what it is given, unlike the dialog
    // below, which trims new passwords.
    EXPECT_FALSE(PruefeKennwort("Schule ", alt));

    // Damaged hashes: the bare prefix, a count that is no number, an empty salt and digest, and a
    // count of 0. They are tried with the empty password, and an empty digest must not match it.
    for (std::string kaputt : {"$pbkdf2-sha256$", "$pbkdf2-sha256$x$AAAA$AAAA",
                               "$pbkdf2-sha256$1000$$", "$pbkdf2-sha256$0$AAAA$AAAA"}) {
        EXPECT_FALSE(PruefeKennwort("", kaputt)) << kaputt;
    }
}

TEST(StoredPasswords, NewTeacherStartsWithTheSchoolsValueAndGetsAHash) {
    auto db = sql::Connection::inMemory();
    ErzeugeSchema(db);
    // The school's password is stored in the scrambled form, and the new teacher receives this
    // stored value unchanged. Only SetzeLehrerKennwort turns it into a hash.
    db.execute("insert into ABP_Schuldaten (Kennwort) values (:K)", {{"K", Scramble("Schule")}});
    // The apostrophe would end a string literal if the name were pasted into the SQL text, so both
    // functions have to bind it.
    LegeLehrerAn(db, "O'Brien");
    EXPECT_EQ(test::textOf(db, "select Kennwort from ABP_Lehrer"), Scramble("Schule"));
    SetzeLehrerKennwort(db, "O'Brien", "neu!");
    const std::string stored = test::textOf(db, "select Kennwort from ABP_Lehrer");
    EXPECT_TRUE(IstKennwortHash(stored));
    EXPECT_TRUE(PruefeKennwort("neu!", stored));
}

// ------------------------------------------------------------------------------ the dialog

using Feld = KennwortAenderung::Feld;

// The constructor arguments, the three entries and the expected answer of one press of OK. alt is
// the password that must be known, eingabeAlt what the user typed for it.
struct DialogCase {
    const char* name;
    const char* alt;  // the old password; empty: none asked
    bool grossKleinEgal, leerErlaubt;
    const char *eingabeAlt, *neu1, *neu2;
    bool angenommen;
    const char* fehler;
    bool warnton;
    Feld fokus;
    const char* neuesKennwort;
};

void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

class PasswordDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(PasswordDialog, DecidesOk) {
    const auto& c = GetParam();
    KennwortAenderung dialog(c.alt, c.grossKleinEgal, c.leerErlaubt);
    const auto a = dialog.Ok(c.eingabeAlt, c.neu1, c.neu2);
    EXPECT_EQ(a.Angenommen, c.angenommen);
    EXPECT_EQ(a.Fehler, c.fehler);
    EXPECT_EQ(a.Warnton, c.warnton);
    EXPECT_EQ(a.Fokus, c.fokus);
    EXPECT_EQ(a.NeuesKennwort, c.neuesKennwort);
}

// New passwords are trimmed before they are judged, so " " counts as empty. With both empty,
// leerErlaubt decides; with one empty, the focus goes to that field without an error text. In
// "grossKleinEgal" the entries " Äbc" and "äBC " become "Äbc" and "äBC", match without regard to
// case beyond ASCII, and the first one is returned. The old password is checked exactly in
// "altFalsch", where "Alt" does not match "alt".
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordDialog,
    ::testing::Values(
        DialogCase{"leerNichtErlaubt", "", false, false, "", " ", "", false,
                   "Geben Sie bitte ein Kennwort ein", false, Feld::Keins, ""},
        DialogCase{"leerErlaubt", "", false, true, "", "", "", true, "", false, Feld::Keins, ""},
        DialogCase{"ersteLeer", "", false, false, "", "", "abc", false, "", true, Feld::edNewPW1,
                   ""},
        DialogCase{"zweiteLeer", "", false, false, "", "abc", "  ", false, "", false,
                   Feld::edNewPW2, ""},
        DialogCase{"grossKleinExakt", "", false, false, "", "abc", "ABC", false,
                   "Die beiden Kennwörter sind nicht identisch.", true, Feld::edNewPW1, ""},
        DialogCase{"grossKleinEgal", "", true, false, "", " Äbc", "äBC ", true, "", false,
                   Feld::Keins, "Äbc"},
        DialogCase{"gleich", "", false, false, "", " neu ", "neu", true, "", false, Feld::Keins,
                   "neu"},
        DialogCase{"altFalsch", "alt", false, false, "Alt", "neu", "neu", false,
                   "Das alte Kennwort ist falsch", false, Feld::edOldPW, ""},
        DialogCase{"altRichtig", "alt", false, false, "alt", "neu", "neu", true, "", false,
                   Feld::Keins, "neu"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PasswordDialogState, OkFollowsTheOldPasswordField) {
    KennwortAenderung ohne("", false, false);
    EXPECT_TRUE(ohne.OkAktiv());
    EXPECT_EQ(ohne.StartFokus(), Feld::edNewPW1);

    // With an old password OK starts disabled, and only leaving the field with the right entry
    // enables it. A wrong entry reports its error and leaves OK disabled.
    KennwortAenderung mit("alt", false, false);
    EXPECT_FALSE(mit.OkAktiv());
    EXPECT_EQ(mit.StartFokus(), Feld::edOldPW);
    EXPECT_EQ(mit.VerlasseAltesKennwort("falsch").Fehler, "Das alte Kennwort ist falsch");
    EXPECT_FALSE(mit.OkAktiv());
    EXPECT_EQ(mit.VerlasseAltesKennwort("alt").Fehler, "");
    EXPECT_TRUE(mit.OkAktiv());
    // a confirmed old password typed over again is checked once more on Enter
    EXPECT_FALSE(mit.Ok("alx", "neu", "neu").Angenommen);
    // The failed check also withdraws the earlier confirmation, so the old password has to be
    // entered correctly again.
    EXPECT_FALSE(mit.OkAktiv());
}

}  // namespace
}  // namespace wevo
