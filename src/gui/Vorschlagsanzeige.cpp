/*
 * Shows a proposed set of plan changes and reports the user's decision. Zeige turns the proposal
 * into a title, one line per changed cell and a red text for what stays open, each built by the
 * small text functions above the class code. Nothing is applied here: the two buttons only raise
 * signals, and whoever receives them changes the plan or drops the proposal.
 */
#include "gui/Vorschlagsanzeige.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace wevo::gui {

namespace {

QString wert(const Text& t) {
    return IstLeer(t) ? QStringLiteral("leer") : QString::fromStdString(Getrimmt(t));
}

// Three column keys get a readable name; any other key is shown as it is, such as "Q1.2".
QString spaltenname(const std::string& spalte) {
    if (spalte == "Abitur") return QStringLiteral("Abiturfach");
    if (spalte == "Folge") return QStringLiteral("Sprachenfolge");
    if (spalte == "Jg") return QStringLiteral("ab Jahrgang");
    return QString::fromStdString(spalte);
}

// The cell count is tested first, so without changed cells the title says that nothing was found,
// whatever AllesBehoben returns. One cell with errors left gives "Vorschlag: 1 Änderung, danach
// bleiben Fehler".
QString titel(const Vorschlag& v, std::size_t zellen) {
    if (zellen == 0) return QStringLiteral("Kein Vorschlag gefunden");
    const auto anzahl =
        zellen == 1 ? QStringLiteral("1 Änderung") : QStringLiteral("%1 Änderungen").arg(zellen);
    return v.AllesBehoben()
               ? QStringLiteral("Vorschlag: %1, danach keine Belegungs- und Klausurfehler mehr")
                     .arg(anzahl)
               : QStringLiteral("Vorschlag: %1, danach bleiben Fehler").arg(anzahl);
}

}  // namespace

// The arg call with four values fills the places in one pass, so a "%1" inside a subject name
// stays untouched.
QString VorschlagsZeile(const Zellaenderung& a) {
    return QStringLiteral("%1 %2: %3 → %4")
        .arg(QString::fromStdString(Getrimmt(a.fachBez)), spaltenname(a.spalte), wert(a.von),
             wert(a.zu));
}

// Only the first line of the message is kept, since the open messages are joined into one running
// text.
QString OffeneZeile(const OffeneMeldung& m) {
    const auto text = QString::fromStdString(m.text).section(QLatin1Char('\n'), 0, 0);
    return m.grund.empty() ? QStringLiteral("%1 (die Suche fand keine Änderung dagegen)").arg(text)
                           : QStringLiteral("%1 – %2").arg(text, QString::fromStdString(m.grund));
}

Vorschlagsanzeige::Vorschlagsanzeige(QWidget* parent)
    : QFrame(parent),
      titel_(new QLabel(this)),
      zeilen_(new QListWidget(this)),
      offen_(new QLabel(this)),
      uebernehmen_(new QPushButton(QStringLiteral("Übernehmen"), this)),
      verwerfen_(new QPushButton(QStringLiteral("Verwerfen"), this)) {
    setObjectName(QStringLiteral("Vorschlagsbereich"));
    setFrameShape(QFrame::StyledPanel);
    // as high as its lines: the grid keeps the rest
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    titel_->setObjectName(QStringLiteral("Vorschlagstitel"));
    QFont f = titel_->font();
    f.setBold(true);
    titel_->setFont(f);
    titel_->setWordWrap(true);
    // the lines side by side in columns, so that a few rows show a long proposal
    zeilen_->setObjectName(QStringLiteral("Vorschlagsliste"));
    zeilen_->setFlow(QListView::TopToBottom);
    zeilen_->setWrapping(true);
    zeilen_->setResizeMode(QListView::Adjust);
    zeilen_->setSelectionMode(QAbstractItemView::NoSelection);
    zeilen_->setFocusPolicy(Qt::NoFocus);
    // The fixed height makes the list wrap into a further column instead of growing: a line
    // spacing of 15 pixels gives 3 * 15 + 8 = 53.
    zeilen_->setFixedHeight(3 * zeilen_->fontMetrics().lineSpacing() + 8);
    offen_->setObjectName(QStringLiteral("VorschlagOffen"));
    offen_->setWordWrap(true);
    // Without this QLabel would guess the format, and a message that looks like markup would be
    // rendered as such.
    offen_->setTextFormat(Qt::PlainText);
    QPalette rot = offen_->palette();
    rot.setColor(QPalette::WindowText, QColor(170, 0, 0));
    offen_->setPalette(rot);
    uebernehmen_->setObjectName(QStringLiteral("VorschlagUebernehmen"));
    uebernehmen_->setToolTip(
        QStringLiteral("Alle Änderungen eintragen; Strg+Z nimmt sie zusammen zurück."));
    verwerfen_->setObjectName(QStringLiteral("VorschlagVerwerfen"));
    verwerfen_->setToolTip(QStringLiteral("Die Planung bleibt, wie sie ist."));

    auto* kopf = new QHBoxLayout;
    kopf->addWidget(titel_, 1);
    kopf->addWidget(uebernehmen_);
    kopf->addWidget(verwerfen_);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(6, 4, 6, 4);
    v->setSpacing(2);
    v->addLayout(kopf);
    v->addWidget(zeilen_);
    v->addWidget(offen_);
    connect(uebernehmen_, &QPushButton::clicked, this, &Vorschlagsanzeige::Uebernehmen);
    connect(verwerfen_, &QPushButton::clicked, this, &Vorschlagsanzeige::Verwerfen);
}

void Vorschlagsanzeige::Zeige(const Vorschlag& vorschlag,
                              const std::vector<Zellaenderung>& zellen) {
    titel_->setText(titel(vorschlag, zellen.size()));
    // Each call replaces the whole display, so lines of an earlier proposal must go first.
    zeilen_->clear();
    for (const auto& a : zellen) zeilen_->addItem(VorschlagsZeile(a));
    zeilen_->setVisible(!zellen.empty());
    QStringList offen;
    for (const auto& m : vorschlag.offen) offen << OffeneZeile(m);
    offen_->setText(offen.isEmpty()
                        ? QString()
                        : QStringLiteral("Nicht behebbar: ") + offen.join(QStringLiteral("; ")));
    offen_->setVisible(!offen.isEmpty());
    // The button depends on the proposal's steps, whereas title and list depend on the cells
    // passed in; both arguments must therefore belong to the same proposal.
    uebernehmen_->setEnabled(!vorschlag.schritte.empty());
}

}  // namespace wevo::gui
