// What the password dialog accepts, decided without its widgets.

#include <gtest/gtest.h>

#include <ostream>

#include "gui/Kennwortregeln.h"

namespace wevo {
namespace {

using Feld = KennwortAenderung::Feld;

// Checks the password rules on KennwortAenderung alone, with no widgets or boxes. The table runs
// Ok on a fresh object per case and compares all five parts of the answer: acceptance, error text,
// warning sound, field to focus and resulting password. A separate test keeps one object through
// several calls, because whether OK is enabled depends on what was entered before.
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

// GoogleTest finds this by argument type, so it must stay in the namespace of DialogCase; failures
// then show the case name instead of raw bytes.
void PrintTo(const DialogCase& c, std::ostream* os) {
    *os << c.name;
}

class PasswordDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(PasswordDialog, DecidesOk) {
    const auto& c = GetParam();
    KennwortAenderung dialog(c.alt, c.grossKleinEgal, c.leerErlaubt);
    // Ok is called without leaving the old password field first, so it has to check that password
    // itself: "Alt" against "alt" is refused.
    const auto a = dialog.Ok(c.eingabeAlt, c.neu1, c.neu2);
    EXPECT_EQ(a.Angenommen, c.angenommen);
    EXPECT_EQ(a.Fehler, c.fehler);
    EXPECT_EQ(a.Warnton, c.warnton);
    EXPECT_EQ(a.Fokus, c.fokus);
    EXPECT_EQ(a.NeuesKennwort, c.neuesKennwort);
}

// Blanks at the ends do not count: " " is treated as empty, and " Äbc" matches "äBC " when case is
// ignored. The result is then "Äbc", the first entry trimmed. The names become test names, so they
// must be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordDialog,
    ::testing::Values(
        DialogCase{"leerNichtErlaubt", "", false, false, "", " ", "", false,
                   "Geben Sie bitte ein Kennwort ein", false, Feld::Keins, ""},
        DialogCase{"leerErlaubt", "", false, true, "", "", "", true, "", false, Feld::Keins, ""},
        DialogCase{"ersteLeer", "", false, false, "", "", "abc", false, "", true, Feld::Neu1, ""},
        DialogCase{"zweiteLeer", "", false, false, "", "abc", "  ", false, "", false, Feld::Neu2,
                   ""},
        DialogCase{"grossKleinExakt", "", false, false, "", "abc", "ABC", false,
                   "Die beiden Kennwörter sind nicht identisch.", true, Feld::Neu1, ""},
        DialogCase{"grossKleinEgal", "", true, false, "", " Äbc", "äBC ", true, "", false,
                   Feld::Keins, "Äbc"},
        DialogCase{"gleich", "", false, false, "", " neu ", "neu", true, "", false, Feld::Keins,
                   "neu"},
        DialogCase{"altFalsch", "alt", false, false, "Alt", "neu", "neu", false,
                   "Das alte Kennwort ist falsch", false, Feld::Alt, ""},
        DialogCase{"altRichtig", "alt", false, false, "alt", "neu", "neu", true, "", false,
                   Feld::Keins, "neu"}),
    [](const auto& fall) { return std::string(fall.param.name); });

TEST(PasswordDialogState, OkFollowsTheOldPasswordField) {
    KennwortAenderung ohne("", false, false);
    EXPECT_TRUE(ohne.OkAktiv());
    EXPECT_EQ(ohne.StartFokus(), Feld::Neu1);

    KennwortAenderung mit("alt", false, false);
    EXPECT_FALSE(mit.OkAktiv());
    EXPECT_EQ(mit.StartFokus(), Feld::Alt);
    EXPECT_EQ(mit.VerlasseAltesKennwort("falsch").Fehler, "Das alte Kennwort ist falsch");
    EXPECT_FALSE(mit.OkAktiv());
    EXPECT_EQ(mit.VerlasseAltesKennwort("alt").Fehler, "");
    EXPECT_TRUE(mit.OkAktiv());
    // a confirmed old password typed over again is checked once more on Enter
    EXPECT_FALSE(mit.Ok("alx", "neu", "neu").Angenommen);
    // The failed Ok also takes back the earlier confirmation, so the button is disabled again.
    EXPECT_FALSE(mit.OkAktiv());
}

}  // namespace
}  // namespace wevo
