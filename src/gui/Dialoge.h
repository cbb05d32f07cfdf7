#pragma once
// Every message box and file dialog of the window goes through these wrappers, so that tests
// can answer them in advance and read what the user would have been told.

#include <QMessageBox>
#include <QString>
#include <QStringList>

class QDialogButtonBox;
class QWidget;

namespace wevo::gui {

class MessageBox {
  public:
    // FrageMitAbbrechen: Yes, No and Cancel.
    enum Art { Information, Warnung, Fehler, Frage, FrageMitAbbrechen };

    // Shows the box and returns the button pressed (QMessageBox::Ok, Yes, No or Cancel).
    static QMessageBox::StandardButton zeige(QWidget* parent, Art art, const QString& text,
                                             const QString& titel = QString());
    static void information(QWidget* p, const QString& text) { zeige(p, Information, text); }
    static void fehler(QWidget* p, const QString& text) { zeige(p, Fehler, text); }
    // Yes and No; true for Yes.
    static bool frage(QWidget* p, const QString& text) {
        return zeige(p, Frage, text) == QMessageBox::Yes;
    }

    // The answer the next box gets without being shown; called again, the box after it (tests).
    static void setzeNaechsteAntwort(QMessageBox::StandardButton antwort);
    // Answers every box without showing it: Ok, No to questions, Cancel where it is offered
    // (tests).
    static void setzeAutomatisch(bool an);
    static bool istAutomatisch();
    // Keeps the text of every box from now on, until switched off (tests); the window
    // itself keeps nothing.
    static void setzeAufzeichnung(bool an);
    // The texts of the boxes kept since the last call (tests).
    static QStringList nimmGezeigteTexte();
};

// The parent a dialog is centred on: the window when it is on screen; none while the window is
// still hidden (opening a file, choosing the own student), so that the dialog stands in the
// middle of the screen and not over the corner a hidden window takes.
QWidget* SichtbarerElternteil(QWidget* parent);

// The German caption of a standard button: "OK", "Ja", "Nein", "Abbrechen". Qt's own captions
// are English unless its translations are installed; the student reads German only.
QString Knopftext(QMessageBox::StandardButton knopf);
// Gives the standard buttons of a dialog their German captions.
void SetzeDeutscheKnopftexte(QDialogButtonBox& knoepfe);

class FileDialog {
  public:
    // The chosen path, empty when the dialog was cancelled.
    static QString oeffnen(QWidget* parent, const QString& titel, const QString& filter);
    // The path the next dialog returns without being shown; an empty text cancels it.
    static void setzeNaechstenPfad(const QString& pfad);
};

}  // namespace wevo::gui
