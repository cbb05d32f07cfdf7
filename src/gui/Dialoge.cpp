#include "gui/Dialoge.h"

#include <QFileDialog>
#include <optional>

namespace wevo::gui {

namespace {

std::optional<QMessageBox::StandardButton> naechsteAntwort;
std::optional<QString> naechsterDateiname;
QStringList gezeigteTexte;
bool automatisch = false;

}  // namespace

QMessageBox::StandardButton MessageBox::zeige(QWidget* parent, Art art, const QString& text,
                                              const QString& titel) {
    gezeigteTexte << text;
    if (naechsteAntwort) {
        const auto antwort = *naechsteAntwort;
        naechsteAntwort.reset();
        return antwort;
    }
    if (automatisch) {
        if (art == FrageMitAbbrechen) return QMessageBox::Cancel;
        return art == Frage ? QMessageBox::No : QMessageBox::Ok;
    }
    const QString caption = titel.isEmpty() ? QStringLiteral("WeVO") : titel;
    switch (art) {
        case Information:
            return QMessageBox::information(parent, caption, text);
        case Warnung:
            return QMessageBox::warning(parent, caption, text);
        case Fehler:
            return QMessageBox::critical(parent, caption, text);
        case Frage:
            return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No,
                                         QMessageBox::No);
        case FrageMitAbbrechen:
            return QMessageBox::question(parent, caption, text,
                                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                         QMessageBox::Cancel);
    }
    return QMessageBox::NoButton;
}

void MessageBox::setNextAnswer(QMessageBox::StandardButton antwort) {
    naechsteAntwort = antwort;
}

void MessageBox::setAutomatisch(bool an) {
    automatisch = an;
}

bool MessageBox::istAutomatisch() {
    return automatisch;
}

QStringList MessageBox::nimmGezeigteTexte() {
    QStringList texte;
    texte.swap(gezeigteTexte);
    return texte;
}

QString FileDialog::oeffnen(QWidget* parent, const QString& titel, const QString& filter) {
    if (naechsterDateiname) {
        const auto pfad = *naechsterDateiname;
        naechsterDateiname.reset();
        return pfad;
    }
    return QFileDialog::getOpenFileName(parent, titel, QString(), filter);
}

void FileDialog::setNextFileName(const QString& pfad) {
    naechsterDateiname = pfad;
}

}  // namespace wevo::gui
