// The password dialog driven through its fields and keys.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "gui/Dialoge.h"
#include "gui/Kennwort.h"

using namespace wevo::gui;

namespace {

// Drives the password dialog through its real widgets, once per row of a table. Each row builds a
// new dialog from the old password and the two rule flags, fills the three fields, presses Return
// in the last one, then compares the dialog result, the box texts and, on acceptance, the returned
// password. The list of shown box texts outlives a dialog, so it is emptied before each row.
struct Eingabe {
    const char* name;
    const char* alt;  // the old password asked for; empty: none
    bool grossKleinEgal, leerErlaubt;
    const char *altText, *neu1, *neu2;
    bool angenommen;
    const char* fehler;  // the error box, empty for none
};

}  // namespace

TEST(Kennwortdialog, AcceptsOnlyWhatItsRulesAllow) {
    const Eingabe faelle[] = {
        {"both empty, empty not allowed", "", false, false, "", "", "", false,
         "Geben Sie bitte ein Kennwort ein"},
        {"both empty, empty allowed", "", false, true, "", "", "", true, ""},
        {"case differs", "", false, false, "", "abc", "ABC", false,
         "Die beiden Kennwörter sind nicht identisch."},
        {"case ignored", "", true, false, "", "abc", "ABC", true, ""},
        {"wrong old password", "alt", false, false, "falsch", "neu", "neu", false,
         "Das alte Kennwort ist falsch"},
        {"right old password", "alt", false, false, "alt", " neu ", "neu", true, ""},
        {"second field empty", "", false, false, "", "neu", "", false, ""},
    };
    for (const auto& f : faelle) {
        SCOPED_TRACE(f.name);
        // Throws away texts left by earlier dialogs, so the check below sees just this row's
        // boxes.
        MessageBox::nimmGezeigteTexte();
        Kennwortdialog dialog(nullptr, QString(), f.alt, f.grossKleinEgal, f.leerErlaubt);
        dialog.show();
        auto* ok = dialog.findChild<QPushButton*>(QStringLiteral("OK"));
        // With an old password to ask for, such as "alt", OK has to start disabled; with "" it
        // starts enabled.
        EXPECT_EQ(ok->isEnabled(), std::string(f.alt).empty());
        dialog.findChild<QLineEdit*>(QStringLiteral("AltesKennwort"))
            ->setText(QString::fromUtf8(f.altText));
        dialog.findChild<QLineEdit*>(QStringLiteral("NeuesKennwort1"))
            ->setText(QString::fromUtf8(f.neu1));
        auto* neu2 = dialog.findChild<QLineEdit*>(QStringLiteral("NeuesKennwort2"));
        neu2->setText(QString::fromUtf8(f.neu2));
        QTest::keyClick(neu2, Qt::Key_Return);  // Enter acts as OK
        EXPECT_EQ(dialog.result() == QDialog::Accepted, f.angenommen);
        const auto texte = MessageBox::nimmGezeigteTexte();
        // Joined without a separator, so an unexpected second box also breaks the comparison.
        EXPECT_EQ(texte.join(QString()).toStdString(), f.fehler);
        if (f.angenommen) {
            // The password comes back trimmed: " neu " typed gives "neu".
            EXPECT_EQ(dialog.NeuesKennwort(), QString::fromUtf8(f.neu1).trimmed().toStdString());
        }
    }
}
