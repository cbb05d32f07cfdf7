/*
 * Shows message boxes and file dialogs, or answers them from state prepared beforehand. That state
 * lives in variables local to this file and is shared by all callers, so an answer left in the
 * queue goes to whichever box comes next. A message box is first recorded, then answered from the
 * queue, then by the automatic mode, and is put on screen when none of these applies. The file
 * dialog knows just the prepared path and does not look at the automatic mode.
 */
#include "gui/Dialoge.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeView>
#include <deque>
#include <optional>
#include <tuple>

namespace wevo::gui {

namespace {

// Answers are taken from the front in the order they were added: after Yes and then No, the first
// box gets Yes and the second No.
std::deque<QMessageBox::StandardButton> naechsteAntworten;
std::optional<QString> naechsterDateiname;
QStringList gezeigteTexte;
bool aufzeichnung = false;
bool automatisch = false;

}  // namespace

QMessageBox::StandardButton MessageBox::zeige(QWidget* parent, Art art, const QString& text,
                                              const QString& titel) {
    // Recording stands before both early returns, so that the text of a box answered without being
    // shown is kept too.
    if (aufzeichnung) gezeigteTexte << text;
    if (!naechsteAntworten.empty()) {
        const auto antwort = naechsteAntworten.front();
        naechsteAntworten.pop_front();
        return antwort;
    }
    if (automatisch) {
        // The automatic answers equal the default buttons chosen below, so an unattended run takes
        // the same way as pressing Enter at each box.
        if (art == FrageMitAbbrechen) return QMessageBox::Cancel;
        return art == Frage ? QMessageBox::No : QMessageBox::Ok;
    }
    const QString ueberschrift = titel.isEmpty() ? QStringLiteral("WeVO") : titel;
    const auto [symbol, knoepfe,
                vorgabe] = [art]() -> std::tuple<QMessageBox::Icon, QMessageBox::StandardButtons,
                                                 QMessageBox::StandardButton> {
        switch (art) {
            case Information:
                return {QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok};
            case Warnung:
                return {QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok};
            case Fehler:
                return {QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok};
            case Frage:
                return {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
            case FrageMitAbbrechen:
                break;
        }
        // FrageMitAbbrechen leaves the switch by break and lands here, so the lambda returns a
        // value on every path.
        return {QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                QMessageBox::Cancel};
    }();
    QMessageBox box(symbol, ueberschrift, text, knoepfe, SichtbarerElternteil(parent));
    box.setDefaultButton(vorgabe);
    // The box makes its buttons with Qt's captions, so they can be renamed only after it has been
    // constructed.
    for (auto* knopf : box.buttons()) knopf->setText(Knopftext(box.standardButton(knopf)));
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

QWidget* SichtbarerElternteil(QWidget* parent) {
    // The test goes to the top-level window, as the parent may be a widget deep inside it; a null
    // parent gives null.
    return parent && parent->window()->isVisible() ? parent : nullptr;
}

QString Knopftext(QMessageBox::StandardButton knopf) {
    switch (knopf) {
        case QMessageBox::Yes:
            return QStringLiteral("&Ja");
        case QMessageBox::No:
            return QStringLiteral("&Nein");
        case QMessageBox::Cancel:
            return QStringLiteral("Abbrechen");
        default:
            return QStringLiteral("OK");
    }
}

void SetzeDeutscheKnopftexte(QDialogButtonBox& knoepfe) {
    // A button that was added with a text of its own reports NoButton and keeps that text. The
    // cast works because Qt gives the standard buttons of both classes the same values.
    for (auto* knopf : knoepfe.buttons()) {
        const auto art = knoepfe.standardButton(knopf);
        if (art != QDialogButtonBox::NoButton)
            knopf->setText(Knopftext(static_cast<QMessageBox::StandardButton>(art)));
    }
}

void MessageBox::setzeNaechsteAntwort(QMessageBox::StandardButton antwort) {
    naechsteAntworten.push_back(antwort);
}

void MessageBox::setzeAutomatisch(bool an) {
    automatisch = an;
}

bool MessageBox::istAutomatisch() {
    return automatisch;
}

void MessageBox::setzeAufzeichnung(bool an) {
    // Switching the recording off also discards the texts not yet fetched.
    aufzeichnung = an;
    if (!an) gezeigteTexte.clear();
}

QStringList MessageBox::nimmGezeigteTexte() {
    // The swap leaves the shared list empty, so a text is handed out once.
    QStringList texte;
    texte.swap(gezeigteTexte);
    return texte;
}

QString FileDialog::oeffnen(QWidget* parent, const QString& titel, const QString& filter) {
    // The optional tells "no path prepared" from "an empty path prepared": the latter is returned
    // as it stands, and the caller reads it as cancelled. The reset makes a prepared path good for
    // one dialog.
    if (naechsterDateiname) {
        const auto pfad = *naechsterDateiname;
        naechsterDateiname.reset();
        return pfad;
    }
    QFileDialog dialog(SichtbarerElternteil(parent), titel, QString(), filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // Wide enough for the size, type and date columns of the file list, which show in full.
    dialog.resize(dialog.sizeHint().expandedTo(QSize(860, 520)));
    // The file list is found by the object name Qt gives it; a native dialog of the platform may
    // have no such child, hence the null test. Section 0, the name, is left as it is.
    if (auto* liste = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        for (int s = 1; s < liste->header()->count(); ++s)
            liste->header()->setSectionResizeMode(s, QHeaderView::ResizeToContents);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
}

void FileDialog::setzeNaechstenPfad(const QString& pfad) {
    naechsterDateiname = pfad;
}

}  // namespace wevo::gui
