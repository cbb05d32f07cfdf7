/*
 * Lets the user pick one student from a modal table and hands back that student's ID. The
 * constructor fills the table and ids_ in step, so a row number is also the index of its ID;
 * sorting the table alone would break that link. The static method runs the dialog and asks for
 * the current row only after it was accepted.
 */
#include "gui/SchuelerAuswahl.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "gui/Dialoge.h"

namespace wevo::gui {

namespace {

// One column of the table; the member pointer lets a single loop fill all columns from different
// fields.
struct Spalte {
    const char* titel;
    int zeichen;  // width in average characters
    Text SchuelerZeile::*feld;
};
constexpr Spalte Spalten[] = {{"Name", 25, &SchuelerZeile::Name},
                              {"Vorname", 15, &SchuelerZeile::Vorname},
                              {"Klasse", 15, &SchuelerZeile::Klasse}};

}  // namespace

SchuelerAuswahlDialog::SchuelerAuswahlDialog(const std::vector<SchuelerZeile>& schueler,
                                             QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("SchuelerAuswahl"));
    setWindowTitle(QStringLiteral("Schüler-Auswahl"));
    liste_ = new QTableWidget(static_cast<int>(schueler.size()), std::size(Spalten), this);
    liste_->setObjectName(QStringLiteral("Schuelerliste"));
    liste_->verticalHeader()->hide();
    liste_->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    liste_->horizontalHeader()->setStretchLastSection(true);
    liste_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liste_->setSelectionBehavior(QAbstractItemView::SelectRows);
    liste_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Widths follow the dialog's font: at 7 pixels per average character, Name asks for 25 * 7 =
    // 175 pixels.
    const int zeichen = fontMetrics().averageCharWidth();
    int breite = 0;
    for (int s = 0; s < static_cast<int>(std::size(Spalten)); ++s) {
        liste_->setHorizontalHeaderItem(s,
                                        new QTableWidgetItem(QString::fromUtf8(Spalten[s].titel)));
        liste_->setColumnWidth(s, Spalten[s].zeichen * zeichen);
        breite += liste_->columnWidth(s);
    }
    for (int z = 0; z < static_cast<int>(schueler.size()); ++z) {
        // A student without an ID still gets an entry, 0, since leaving it out would shift the
        // later IDs against their rows.
        ids_.push_back(schueler[z].ID.value_or(0));
        for (int s = 0; s < static_cast<int>(std::size(Spalten)); ++s) {
            liste_->setItem(z, s,
                            new QTableWidgetItem(
                                QString::fromStdString(Getrimmt(schueler[z].*Spalten[s].feld))));
        }
    }
    liste_->setMinimumWidth(breite + liste_->frameWidth() * 2 + 24);

    auto* knoepfe = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetzeDeutscheKnopftexte(*knoepfe);
    ok_ = knoepfe->button(QDialogButtonBox::Ok);
    connect(knoepfe, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(knoepfe, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(liste_, &QTableWidget::cellDoubleClicked, this, &QDialog::accept);
    connect(liste_, &QTableWidget::currentCellChanged, this,
            [this](int zeile) { ok_->setEnabled(zeile >= 0); });
    auto* v = new QVBoxLayout(this);
    v->addWidget(liste_);
    v->addWidget(knoepfe);
    // The order matters: setCurrentCell raises currentCellChanged, whose handler enables OK again.
    // With an empty list no row becomes current and OK stays disabled.
    ok_->setEnabled(false);
    if (!ids_.empty()) liste_->setCurrentCell(0, 0);
    resize(sizeHint().width(), 420);
}

// A result of 0 is a student stored without an ID, while nullopt means that no row is current.
std::optional<std::int64_t> SchuelerAuswahlDialog::Gewaehlt() const {
    const int zeile = liste_->currentRow();
    if (zeile < 0 || zeile >= static_cast<int>(ids_.size())) return std::nullopt;
    return ids_[zeile];
}

std::optional<std::int64_t> SchuelerAuswahlDialog::waehle(
    QWidget* parent, const std::vector<SchuelerZeile>& schueler) {
    if (MessageBox::istAutomatisch()) return std::nullopt;  // boxes answered alike: cancelled
    SchuelerAuswahlDialog dialog(schueler, SichtbarerElternteil(parent));
    // The first row is current from the start, so without this check a cancelled dialog would
    // return the first student.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Gewaehlt();
}

}  // namespace wevo::gui
