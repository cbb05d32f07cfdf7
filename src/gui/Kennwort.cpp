/*
 * Asks for a new password, entered twice, and for the old one where the rules want it. The
 * decisions lie in regeln_: the dialog hands over the typed texts when the old field is left or OK
 * is triggered, and befolge turns the answer into button state, beep, message and focus. Only an
 * accepted answer stores the new password and closes the dialog, after which FrageNeuesKennwort
 * returns it.
 */
#include "gui/Kennwort.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "gui/Dialoge.h"

namespace wevo::gui {

namespace {

QLineEdit* kennwortFeld(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setEchoMode(QLineEdit::Password);
    // Typing and pasting both stop at 20 characters, so a longer old password could not be entered
    // here.
    e->setMaxLength(20);
    return e;
}

}  // namespace

Kennwortdialog::Kennwortdialog(QWidget* parent, const QString& titel, std::string altesKennwort,
                               bool grossKleinEgal, bool leerErlaubt)
    : QDialog(parent), regeln_(std::move(altesKennwort), grossKleinEgal, leerErlaubt) {
    setObjectName(QStringLiteral("Kennwortdialog"));
    setWindowTitle(titel.isEmpty() ? QStringLiteral("Kennwort eingeben") : titel);
    auto* raster = new QGridLayout;
    altesKennwortText_ = new QLabel(QStringLiteral("Altes Kennwort"), this);
    altesKennwort_ = kennwortFeld(this, QStringLiteral("AltesKennwort"));
    neuesKennwort1_ = kennwortFeld(this, QStringLiteral("NeuesKennwort1"));
    neuesKennwort2_ = kennwortFeld(this, QStringLiteral("NeuesKennwort2"));
    raster->addWidget(altesKennwortText_, 0, 0);
    raster->addWidget(altesKennwort_, 0, 1);
    raster->addWidget(new QLabel(QStringLiteral("Neues Kennwort"), this), 1, 0);
    raster->addWidget(neuesKennwort1_, 1, 1);
    raster->addWidget(new QLabel(QStringLiteral("Neues Kennwort wiederholen"), this), 2, 0);
    raster->addWidget(neuesKennwort2_, 2, 1);
    auto* knoepfe = new QDialogButtonBox(this);
    // ActionRole keeps the button box from emitting accepted, so a click cannot close the dialog
    // before Ok has checked the entries.
    okKnopf_ = knoepfe->addButton(QStringLiteral("OK"), QDialogButtonBox::ActionRole);
    okKnopf_->setObjectName(QStringLiteral("OK"));
    // Enter in a field already reaches Ok through returnPressed; as an auto-default button OK
    // could be clicked by the same key and run the check twice.
    okKnopf_->setAutoDefault(false);
    knoepfe->addButton(QDialogButtonBox::Cancel);
    SetzeDeutscheKnopftexte(*knoepfe);
    connect(okKnopf_, &QPushButton::clicked, this, &Kennwortdialog::Ok);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    for (auto* e : {altesKennwort_, neuesKennwort1_, neuesKennwort2_})
        connect(e, &QLineEdit::returnPressed, this, &Kennwortdialog::Ok);
    altesKennwort_->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(raster);
    layout->addWidget(knoepfe);
    okKnopf_->setEnabled(regeln_.OkAktiv());
    const bool mitAltem = regeln_.AltesKennwortAbfragen();
    altesKennwort_->setEnabled(mitAltem);
    altesKennwortText_->setEnabled(mitAltem);
    // Taken last, when the layout holds all its widgets; the size hint would be too small earlier.
    setFixedSize(sizeHint().expandedTo(QSize(256, 130)));
}

void Kennwortdialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    feld(regeln_.StartFokus())->setFocus();
}

// Any other value, Keins included, leads to the first new-password field; befolge therefore
// filters out Keins before it moves the focus.
QLineEdit* Kennwortdialog::feld(KennwortAenderung::Feld f) const {
    switch (f) {
        case KennwortAenderung::Feld::Alt:
            return altesKennwort_;
        case KennwortAenderung::Feld::Neu2:
            return neuesKennwort2_;
        default:
            return neuesKennwort1_;
    }
}

bool Kennwortdialog::eventFilter(QObject* objekt, QEvent* event) {
    // Leaving the old password's field checks it.
    if (objekt == altesKennwort_ && event->type() == QEvent::FocusOut &&
        regeln_.AltesKennwortAbfragen() && isVisible()) {
        befolge(regeln_.VerlasseAltesKennwort(altesKennwort_->text().toStdString()));
    }
    return QDialog::eventFilter(objekt, event);
}

void Kennwortdialog::befolge(const KennwortAenderung::Antwort& antwort) {
    okKnopf_->setEnabled(regeln_.OkAktiv());
    if (antwort.Warnton) QApplication::beep();
    if (!antwort.Fehler.empty()) MessageBox::fehler(this, QString::fromStdString(antwort.Fehler));
    // The focus moves last, after the message, so that the field to correct is ready for typing.
    if (antwort.Fokus != KennwortAenderung::Feld::Keins) feld(antwort.Fokus)->setFocus();
}

// Enter in a field gets here without regard to the button's enabled state, so Angenommen alone
// decides whether the dialog closes. The password is stored before accept, because the caller
// reads it once exec has returned.
void Kennwortdialog::Ok() {
    const auto antwort =
        regeln_.Ok(altesKennwort_->text().toStdString(), neuesKennwort1_->text().toStdString(),
                   neuesKennwort2_->text().toStdString());
    befolge(antwort);
    if (!antwort.Angenommen) return;
    neu_ = antwort.NeuesKennwort;
    accept();
}

std::optional<std::string> FrageNeuesKennwort(QWidget* parent, const QString& titel,
                                              const std::string& altesKennwort, bool grossKleinEgal,
                                              bool leerErlaubt) {
    Kennwortdialog dialog(parent, titel, altesKennwort, grossKleinEgal, leerErlaubt);
    // Cancelling gives nullopt, which keeps it distinct from an accepted empty password, returned
    // as an empty string.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.NeuesKennwort();
}

}  // namespace wevo::gui
