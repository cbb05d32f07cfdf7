/*
 * Runs the main window in which a student's course plan is opened, edited and checked. Clicks and
 * keys in the grid become plan edits: a Planschritt is built for the history, FuehreAus runs the
 * edit and reports what it throws, WaehleZeile moves the data module to the row, and the change
 * lies between PlanBearbeiten and PlanSpeichern. PruefeLaufbahn then checks the stored plan and
 * ZeigeErgebnis spreads the result over message lists, footer fields and memo. The data module
 * behind ap_ is shared by these steps, and dateiGeoeffnet_ tells whether a file is open.
 */
#include "gui/AbiBeratung.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/Dialoge.h"
#include "gui/Hochschreiben.h"
#include "gui/Intro.h"
#include "gui/Meldungsliste.h"
#include "gui/PlanGrid.h"
#include "gui/RueckgaengigKnoepfe.h"
#include "planfile/Archiv.h"
#include "planfile/Versand.h"
#include "workstation/Kursartwahl.h"

namespace wevo::gui {

namespace {

const QString Produkttitel = QStringLiteral("WeVO");
// Least heights in pixels. FooterMin and GridMin bound the split that LegeSeiteAn computes, and
// ListenMin bounds the message panels. Titelzeilen is counted in rows and enters the same footer
// calculation.
constexpr int FooterMin = 90;
constexpr int GridMin = 160;
constexpr int ListenMin = 100;
constexpr int Titelzeilen = 4;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// Footer fields only display results. Without a focus policy neither the mouse nor the Tab key can
// take the keyboard away from the grid.
QLineEdit* footerFeld(QWidget* parent, const QString& name) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    e->setFocusPolicy(Qt::NoFocus);
    QFont f = e->font();
    f.setBold(true);
    e->setFont(f);
    return e;
}

Meldungsliste* meldungsliste(QWidget* parent, const QString& name) {
    auto* t = new Meldungsliste(parent);
    t->setObjectName(name);
    return t;
}

QWidget* listenPanel(QWidget* parent, const QString& name, const QString& ueberschrift,
                     QTableWidget* liste) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 4, 0, 0);
    l->setSpacing(2);
    auto* kopf = new QLabel(ueberschrift, w);
    QFont f = kopf->font();
    f.setBold(true);
    kopf->setFont(f);
    l->addWidget(kopf);
    // The list arrives with another parent. From here on the panel owns it and deletes it.
    liste->setParent(w);
    l->addWidget(liste);
    w->setMinimumHeight(ListenMin);
    return w;
}

// Fenster and Button stand for palette roles and are looked up in the application's palette, so
// they follow the desktop theme; the other values have a fixed RGB from FarbeRGB. A line edit
// paints its background with the Base role, which is why even the button colour is written there.
void setzeFarbe(QLineEdit* e, Farbe farbe) {
    QPalette pal = e->palette();
    QColor c;
    if (farbe == Farbe::Fenster)
        c = QApplication::palette().color(QPalette::Base);
    else if (farbe == Farbe::Button)
        c = QApplication::palette().color(QPalette::Button);
    else
        c = QColor::fromRgb(FarbeRGB(farbe));
    pal.setColor(QPalette::Base, c);
    e->setPalette(pal);
}

void zeigeFeld(QLineEdit* e, const FooterFeld& f) {
    e->setText(q(f.text));
    setzeFarbe(e, f.farbe);
}

// The pointers are borrowed from a check result that lives only as long as the caller's. The texts
// are copied here, so the list does not depend on it afterwards.
void fuelleListe(Meldungsliste* t, const std::vector<const Pruefmeldung*>& meldungen) {
    QStringList texte;
    for (const auto* m : meldungen) texte << q(m->Fehlertext);
    t->Fuelle(texte);
}

}  // namespace

// The order counts. The scale percentage is set before wendeSkalierungAn asks for it, and
// baueSeite creates the grid and the panels that the later calls touch. The grid's font height is
// measured after scaling, because AendereSchrift uses it as the upper limit.
TFrm_AbiBeratung::TFrm_AbiBeratung(SettingsStore& einstellungen, QWidget* parent)
    : QMainWindow(parent),
      einstellungen_(einstellungen),
      ap_(ArchivKennwort.Read(einstellungen), DatenbankKennwort.Read(einstellungen)) {
    setObjectName(QStringLiteral("Frm_AbiBeratung"));
    setWindowTitle(Produkttitel);
    skalierung_.SetScalePercent(LiesFormScaleFactor(einstellungen_));
    baueSeite();
    wendeSkalierungAn();
    schriftBasisHoehe_ = QFontInfo(grdSF_->font()).pixelSize();
    ZeigeSteuerelemente(false);
}

TFrm_AbiBeratung::~TFrm_AbiBeratung() {
    AbiBeratungsDatumAuto.Write(einstellungen_, autoBeratungsdatum_);
}

void TFrm_AbiBeratung::closeEvent(QCloseEvent* event) {
    SchliesseDatei();
    QMainWindow::closeEvent(event);
}

void TFrm_AbiBeratung::wendeSkalierungAn() {
    const auto* screen = QGuiApplication::primaryScreen();
    const int breite = screen ? screen->geometry().width() : 1024;
    // The unscaled size is set first, since the scaling below reads it back through width() and
    // height().
    resize(1260, 860);
    if (skalierung_.OnWindowCreated(false, breite) == WindowScaling::Step::ScaleWindow) {
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * skalierung_.Ratio());
        setFont(f);
        // The grid is handed the scaled font explicitly, through the same call that AendereSchrift
        // uses.
        grdSF_->SetzeSchrift(f);
        resize(skalierung_.Nearest(width()), skalierung_.Nearest(height()));
    }
    passeAnBildschirmAn();
}

// A window taller or wider than the screen would hide the send button below the screen's
// edge (a laptop of 1280 × 800): it shrinks to the free part of the screen and opens maximised.
void TFrm_AbiBeratung::passeAnBildschirmAn() {
    const auto* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect frei = screen->availableGeometry();
    if (width() <= frei.width() && height() <= frei.height()) return;
    // With a free area of 1280 × 760 the window of 1260 × 860 fits in width but not in height, so
    // it becomes 1260 × 760 before it is maximised. The reduced size is also the one it returns to
    // when the user leaves the maximised state.
    resize(std::min(width(), frei.width()), std::min(height(), frei.height()));
    setWindowState(windowState() | Qt::WindowMaximized);
}

// ------------------------------------------------------------------------ building

void TFrm_AbiBeratung::baueSeite() {
    // Builds the page: on the left a vertical splitter with the grid above the footer, on the
    // right the message panel. The splitter has the stretch factor and takes any extra width,
    // while the message panel keeps its fixed one. The connections come last because they need the
    // finished grid and splitter.
    auto* zentral = new QWidget(this);
    zentral->setObjectName(QStringLiteral("pgcMain"));
    auto* h = new QHBoxLayout(zentral);
    h->setContentsMargins(4, 4, 4, 4);
    splBottom_ = new QSplitter(Qt::Vertical, zentral);
    splBottom_->setObjectName(QStringLiteral("splBottom"));
    splBottom_->setChildrenCollapsible(false);
    pnlGrid_ = new QWidget(splBottom_);
    pnlGrid_->setObjectName(QStringLiteral("pnlGrid"));
    pnlGrid_->setMinimumHeight(GridMin);
    auto* g = new QVBoxLayout(pnlGrid_);
    g->setContentsMargins(0, 0, 0, 0);
    grdSF_ = new PlanGrid(pnlGrid_);
    g->addWidget(grdSF_);
    splBottom_->addWidget(pnlGrid_);
    // baueFooter creates its panel as a child of splBottom_, so the splitter must already exist.
    splBottom_->addWidget(baueFooter());
    h->addWidget(splBottom_, 1);
    h->addWidget(baueMeldungen());
    setCentralWidget(zentral);

    // The column decides what a click means: a course type column moves on to the next course
    // type, the Abitur column to the next Abitur subject number. Clicks in other columns are
    // ignored here.
    connect(grdSF_, &PlanGrid::Kursartklick, this, [this](const QModelIndex& i) {
        if (IstKursartSpalte(i.column()))
            WaehleKursart(i.row(), i.column());
        else if (i.column() == SpAbiturFach)
            WaehleAbiturfach(i.row());
    });
    connect(grdSF_, &PlanGrid::Zeilenklick, this,
            [this](const QModelIndex& i) { EntferneFachbelegung(i.row()); });
    // The footer fields stand under the grid's columns without a layout of their own, so a change
    // of the columns has to move them too.
    connect(grdSF_, &PlanGrid::Spaltenlage, this, [this] {
        spaltenGemessen_.fill(false);
        LegeFooterFelderAn();
    });
    // Queued: storing the choice shows the student again, which closes the combo.
    connect(grdSF_->Modell(), &PlanModell::Sprachwahl, this, &TFrm_AbiBeratung::Sprachwahl,
            Qt::QueuedConnection);
    connect(grdSF_->InfoKnopf(), &QToolButton::clicked, this, [this] {
        MessageBox::information(
            this, QStringLiteral("Um eine Kursart einzutragen, führen Sie einen Einfachklick mit "
                                 "der rechten Maustaste durch. Bei jedem Klick werden "
                                 "nacheinander die jeweils verfügbaren Kursarten eingetragen."));
    });
    // grdSFKeyDown returns false only for the arrow and page keys, and true for whatever it has
    // dealt with or wants swallowed.
    grdSF_->Tastenbehandlung = [this](QKeyEvent* e) { return grdSFKeyDown(e); };
    // Dragging the handle between grid and footer also puts the message lists back to equal
    // halves; sizes the user gave them by hand are lost.
    connect(splBottom_, &QSplitter::splitterMoved, this, [this] { LegeMeldungsteileAn(); });
}

QWidget* TFrm_AbiBeratung::baueFooter() {
    pnlFooter_ = new QWidget(splBottom_);
    pnlFooter_->setObjectName(QStringLiteral("pnlFooter"));
    auto* v = new QVBoxLayout(pnlFooter_);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(4);
    pnlFelder_ = new QWidget(pnlFooter_);
    pnlFelder_->setObjectName(QStringLiteral("pnlFelder"));
    // Three rows of 26 pixels, 78 in all. LegeFooterFelderAn places the fields with the same row
    // height, so the two numbers must change together.
    pnlFelder_->setFixedHeight(3 * 26);
    // Index 0 to 5 follows the six half-year columns from SpE1 on; LegeFooterFelderAn and
    // ZeigeErgebnis use the same index. The object names count from 1.
    for (int i = 0; i < 6; ++i) {
        edS_[i] = footerFeld(pnlFelder_, QStringLiteral("edS%1").arg(i + 1));
        edK_[i] = footerFeld(pnlFelder_, QStringLiteral("edK%1").arg(i + 1));
    }
    edSS_ = footerFeld(pnlFelder_, QStringLiteral("edSS"));
    edKS_ = footerFeld(pnlFelder_, QStringLiteral("edKS"));
    edDS_E_ = footerFeld(pnlFelder_, QStringLiteral("edDS_E"));
    edDS_Q_ = footerFeld(pnlFelder_, QStringLiteral("edDS_Q"));
    lblWStd_ = new QLabel(QStringLiteral("Wochenstd."), pnlFelder_);
    lblKurse_ = new QLabel(QStringLiteral("Kurse"), pnlFelder_);
    lblDurchschnitt_ = new QLabel(QStringLiteral("Durchschnitt"), pnlFelder_);
    // The text is captured by value, because the click comes long after this function has
    // returned.
    const auto infoKnopf = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(QStringLiteral("?"), pnlFelder_);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this,
                [this, text] { MessageBox::information(this, text); });
        return b;
    };
    btnSSInfo_ =
        infoKnopf(QStringLiteral("btnSSInfo"),
                  QStringLiteral("Dies ist die Summe der durchschnittlichen Jahresstunden"));
    btnKSInfo_ = infoKnopf(
        QStringLiteral("btnKSInfo"),
        QStringLiteral("Dies ist die Anzahl der anrechenbaren Kurse aus der Qualifikationsphase"));
    v->addWidget(pnlFelder_);

    auto* knoepfe = new QHBoxLayout;
    knoepfe->setSpacing(6);
    btnKurseHochschreiben_ = new QPushButton(QStringLiteral("Hochschreiben"), pnlFooter_);
    btnKurseHochschreiben_->setObjectName(QStringLiteral("btnKurseHochschreiben"));
    cbxH_Bereich_ = new QComboBox(pnlFooter_);
    cbxH_Bereich_->setObjectName(QStringLiteral("cbxH_Bereich"));
    // The position of an entry is its meaning: btnKurseHochschreibenClick passes the index to
    // HochschreibBereich, and index 2 opens the dialog for a free range. Entries must not be
    // reordered on their own.
    cbxH_Bereich_->addItems({QStringLiteral("EF.1 bis Q2.2"), QStringLiteral("EF.2 bis Q2.2"),
                             QStringLiteral("von... bis...")});
    btnBelegungLoeschen_ = new QPushButton(QStringLiteral("Löschen"), pnlFooter_);
    btnBelegungLoeschen_->setObjectName(QStringLiteral("btnBelegungLoeschen"));
    cbxL_Bereich_ = new QComboBox(pnlFooter_);
    cbxL_Bereich_->setObjectName(QStringLiteral("cbxL_Bereich"));
    // Index 0 means a reset from EF.1 on; btnBelegungLoeschenClick takes any other index as from
    // Q1.1 on.
    cbxL_Bereich_->addItems({QStringLiteral("EF.1 bis Q2.2"), QStringLiteral("Q1.1 bis Q2.2")});
    auto* kleiner = new QPushButton(QStringLiteral("A-"), pnlFooter_);
    kleiner->setObjectName(QStringLiteral("btnFontDecr"));
    kleiner->setToolTip(QStringLiteral("Schriftgröße verkleinern"));
    auto* groesser = new QPushButton(QStringLiteral("A+"), pnlFooter_);
    groesser->setObjectName(QStringLiteral("btnFontIncr"));
    groesser->setToolTip(QStringLiteral("Schriftgröße erhöhen"));
    for (auto* b : {kleiner, groesser}) b->setFixedWidth(34);
    chbxNurBelegteFaecher_ = new QCheckBox(QStringLiteral("Nur belegte Fächer zeigen"), pnlFooter_);
    chbxNurBelegteFaecher_->setObjectName(QStringLiteral("chbxNurBelegteFaecher"));
    knoepfe->addWidget(btnKurseHochschreiben_);
    knoepfe->addWidget(cbxH_Bereich_);
    knoepfe->addSpacing(16);
    knoepfe->addWidget(btnBelegungLoeschen_);
    knoepfe->addWidget(cbxL_Bereich_);
    knoepfe->addSpacing(16);
    knoepfe->addWidget(kleiner);
    knoepfe->addWidget(groesser);
    knoepfe->addSpacing(8);
    knoepfe->addWidget(chbxNurBelegteFaecher_);
    // The history object supplies both buttons placed below. The edits in this class pass the same
    // object to their Planschritt.
    verlauf_ = new RueckgaengigKnoepfe(*this, pnlFooter_);
    knoepfe->addSpacing(16);
    knoepfe->addWidget(verlauf_->btnRueckgaengig());
    knoepfe->addWidget(verlauf_->btnWiederholen());
    knoepfe->addStretch(1);
    v->addLayout(knoepfe);
    // The hint memo shows one message in full: a long one wraps onto further lines.
    Memo_ = new QLabel(pnlFooter_);
    Memo_->setObjectName(QStringLiteral("Memo"));
    Memo_->setTextFormat(Qt::PlainText);
    Memo_->setWordWrap(true);
    Memo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Memo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    Memo_->setFocusPolicy(Qt::NoFocus);
    Memo_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Memo_->setMargin(2);
    Memo_->setBackgroundRole(QPalette::Base);
    Memo_->setAutoFillBackground(true);
    // Room for two lines of text, measured after frame and margin are set. With a line spacing of
    // 16 and a frame width of 1 it is 32 + 2 + 4 = 38 pixels, the 4 being the margin of 2 above
    // and below.
    Memo_->setMinimumHeight(2 * Memo_->fontMetrics().lineSpacing() + 2 * Memo_->frameWidth() + 4);
    v->addWidget(Memo_);
    v->addStretch(1);

    connect(btnKurseHochschreiben_, &QPushButton::clicked, this,
            &TFrm_AbiBeratung::btnKurseHochschreibenClick);
    connect(btnBelegungLoeschen_, &QPushButton::clicked, this,
            &TFrm_AbiBeratung::btnBelegungLoeschenClick);
    connect(kleiner, &QPushButton::clicked, this, [this] { AendereSchrift(-1); });
    connect(groesser, &QPushButton::clicked, this, [this] { AendereSchrift(+1); });
    // The clicked signal comes from the user, not from a setChecked in code. The filter changes
    // the number of rows shown, and LegeSeiteAn computes the footer height from that number, so
    // the page is laid out again after the model.
    connect(chbxNurBelegteFaecher_, &QCheckBox::clicked, this, [this](bool an) {
        if (!dateiGeoeffnet_) return;
        ap_.DM().NurBelegteFaecher = an;
        grdSF_->Modell()->Aktualisiere();
        LegeSeiteAn();
    });
    return pnlFooter_;
}

// Builds the right column: the result line, two nested splitters with three message lists, and the
// student panel. The outer splitter divides the obligations from pnlSI_, which in turn divides the
// exam duties from the information.
QWidget* TFrm_AbiBeratung::baueMeldungen() {
    pnlMsg_ = new QWidget(this);
    pnlMsg_->setObjectName(QStringLiteral("pnlMsg"));
    pnlMsg_->setFixedWidth(330);
    auto* v = new QVBoxLayout(pnlMsg_);
    v->setContentsMargins(4, 0, 0, 0);
    lblPruefungsErgebnis_ = new QLabel(pnlMsg_);
    lblPruefungsErgebnis_->setObjectName(QStringLiteral("lblPruefungsErgebnis"));
    lblPruefungsErgebnis_->setWordWrap(true);
    QFont f = lblPruefungsErgebnis_->font();
    f.setBold(true);
    f.setUnderline(true);
    lblPruefungsErgebnis_->setFont(f);
    v->addWidget(lblPruefungsErgebnis_);

    grdB_Fehler_ = meldungsliste(pnlMsg_, QStringLiteral("grdB_Fehler"));
    grdS_Fehler_ = meldungsliste(pnlMsg_, QStringLiteral("grdS_Fehler"));
    grdI_Fehler_ = meldungsliste(pnlMsg_, QStringLiteral("grdI_Fehler"));
    splMsg_ = new QSplitter(Qt::Vertical, pnlMsg_);
    splMsg_->setObjectName(QStringLiteral("splMsg"));
    splMsg_->setChildrenCollapsible(false);
    splMsg_->addWidget(listenPanel(splMsg_, QStringLiteral("pnlB"),
                                   QStringLiteral("Belegungsverpflichtungen"), grdB_Fehler_));
    pnlSI_ = new QSplitter(Qt::Vertical, splMsg_);
    pnlSI_->setObjectName(QStringLiteral("pnlSI"));
    pnlSI_->setChildrenCollapsible(false);
    pnlSI_->setMinimumHeight(ListenMin);
    pnlSI_->addWidget(listenPanel(pnlSI_, QStringLiteral("pnlS"),
                                  QStringLiteral("Klausurverpflichtungen"), grdS_Fehler_));
    pnlSI_->addWidget(
        listenPanel(pnlSI_, QStringLiteral("pnlI"), QStringLiteral("Informationen"), grdI_Fehler_));
    // listenPanel gave both panels the minimum ListenMin. Two times 100 would not fit into pnlSI_,
    // whose own minimum is 100; two times 40 leaves room for the handle as well.
    for (auto* w : {pnlSI_->widget(0), pnlSI_->widget(1)}) w->setMinimumHeight(40);
    splMsg_->addWidget(pnlSI_);
    v->addWidget(splMsg_, 1);
    v->addWidget(baueSchuelerPanel());
    // When the outer handle is dragged, the two lower lists share the new height equally. With 201
    // pixels they get 101 and 100, so no pixel is lost to the division.
    connect(splMsg_, &QSplitter::splitterMoved, this, [this] {
        const int h = pnlSI_->height();
        pnlSI_->setSizes({h - h / 2, h / 2});
    });

    // The memo follows the current row of a list.
    for (auto* liste : {grdB_Fehler_, grdS_Fehler_, grdI_Fehler_}) {
        connect(liste, &QTableWidget::currentCellChanged, this, [this, liste](int row) {
            // The row is -1 when a list has no current cell, for instance after it was emptied;
            // item() would then return null.
            if (row < 0) return;
            // The obligations list may write to the memo at any time. The other two may do so only
            // while they have the focus, so a change of their current cell from elsewhere does not
            // replace the message shown.
            if (liste == grdB_Fehler_ || liste->hasFocus())
                ZeigeMeldung(liste->item(row, 0)->text());
        });
        // Needed beside the signal above: a click on the row that is already current does not
        // change the current cell, yet its message should come back to the memo.
        connect(liste, &QTableWidget::cellClicked, this,
                [this, liste](int row) { ZeigeMeldung(liste->item(row, 0)->text()); });
    }
    return pnlMsg_;
}

QWidget* TFrm_AbiBeratung::baueSchuelerPanel() {
    pnlSchueler_ = new QWidget(pnlMsg_);
    pnlSchueler_->setObjectName(QStringLiteral("pnlSchueler"));
    auto* v = new QVBoxLayout(pnlSchueler_);
    v->setContentsMargins(0, 8, 0, 0);
    auto* phasen = new QHBoxLayout;
    btnEF1_S_ = new QPushButton(QStringLiteral("EF.1"), pnlSchueler_);
    btnEF1_S_->setObjectName(QStringLiteral("btnEF1_S"));
    btnEF2_S_ = new QPushButton(QStringLiteral("EF.2"), pnlSchueler_);
    btnEF2_S_->setObjectName(QStringLiteral("btnEF2_S"));
    btnEF1Q22_S_ = new QPushButton(QStringLiteral("EF.1 bis Q2.2"), pnlSchueler_);
    btnEF1Q22_S_->setObjectName(QStringLiteral("btnEF1Q22_S"));
    // A button group is exclusive by default, so checking one phase button releases the others.
    phasenGruppe_ = new QButtonGroup(this);
    for (auto* b : {btnEF1_S_, btnEF2_S_, btnEF1Q22_S_}) {
        b->setCheckable(true);
        phasenGruppe_->addButton(b);
        phasen->addWidget(b);
    }
    v->addLayout(phasen);
    // Sets the phase and then checks, in that order, because the check works with the phase set
    // last. FuehreAus is around both, so a failing check ends in a message box. The connections
    // below copy this lambda, as it is a local of this function.
    const auto phase = [this](const QString& p) {
        FuehreAus([this, p] {
            SetzePruefPhase(p);
            PruefeLaufbahn();
        });
    };
    connect(btnEF1_S_, &QPushButton::clicked, this, [phase] { phase(QStringLiteral("E1")); });
    connect(btnEF2_S_, &QPushButton::clicked, this, [phase] { phase(QStringLiteral("E2")); });
    connect(btnEF1Q22_S_, &QPushButton::clicked, this, [phase] { phase(QStringLiteral("G")); });

    btnDrucken_ = new QPushButton(QStringLiteral("Drucken"), pnlSchueler_);
    btnDrucken_->setObjectName(QStringLiteral("btnDrucken"));
    btnDrucken_->setToolTip(QStringLiteral("Beratungsbogen drucken"));
    connect(btnDrucken_, &QPushButton::clicked, this, &TFrm_AbiBeratung::btnBeratungsbogenClick);
    v->addWidget(btnDrucken_);
    chbxCompressFile_ = new QCheckBox(QStringLiteral("Datei komprimieren"), pnlSchueler_);
    chbxCompressFile_->setObjectName(QStringLiteral("chbxCompressFile"));
    chbxCompressFile_->setChecked(true);
    v->addWidget(chbxCompressFile_);
    btnSendMail_ =
        new QPushButton(QStringLiteral("An Beratungslehrer senden und beenden"), pnlSchueler_);
    btnSendMail_->setObjectName(QStringLiteral("btnSendMail"));
    btnSendMail_->setMinimumHeight(34);
    v->addWidget(btnSendMail_);
    connect(btnSendMail_, &QPushButton::clicked, this, &TFrm_AbiBeratung::btnSendMailClick);
    return pnlSchueler_;
}

// --------------------------------------------------------------------- opening a file

bool TFrm_AbiBeratung::FormShow(const QString& ersteArgument) {
    ZeigeSteuerelemente(false);
    if (!ersteArgument.isEmpty()) {
        OeffneBeratungsdatei(ersteArgument, false);
    } else {
        const auto pfad =
            FileDialog::oeffnen(this, QStringLiteral("Bitte wählen Sie eine Beratungsdatei aus"),
                                QStringLiteral("WeVO-Dateien (*.wvo)"));
        if (!pfad.isEmpty()) OeffneBeratungsdatei(pfad, true);
    }
    // The intro leaves the screen once the file is open: the choice of the own student out of
    // a collective file must not stand behind it.
    for (auto* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<TFrm_Intro*>(w)) w->hide();
    }
    angezeigt_ = true;
    if (!dateiGeoeffnet_) return false;
    // Two or more students make a collective file. This is noted before the choice below, which
    // may reduce the file to one student; the caption further down still depends on what the file
    // was.
    const bool sammeldatei = ap_.DM().qrySchueler.Zeilen.size() >= 2;
    if (sammeldatei) {
        dateiGeoeffnet_ = WaehleEigenenSchueler();
        if (!dateiGeoeffnet_) return false;
    }
    auto& dm = ap_.DM();  // the student's own file when it was reduced
    // A file without students leaves s null, and the name fields then stay empty.
    const auto* s = dm.qrySchueler.Leer() ? nullptr : &dm.Schueler();
    schuelerName_ = s ? q(Getrimmt(s->Name)) : QString();
    schuelerVorname_ = s ? q(Getrimmt(s->Vorname)) : QString();
    schuelerKlasse_ = s ? q(Getrimmt(s->Klasse)) : QString();
    // A reduced file keeps the caption its opening gave it.
    if (!sammeldatei) {
        // All four values go into one arg() call, which replaces the markers in a single pass.
        // With chained calls a percent sign and digit inside a name would be taken for a marker.
        setWindowTitle(QStringLiteral("%1 %2, Klasse: %3, Prüfungsordnung: %4")
                           .arg(schuelerVorname_, schuelerName_, schuelerKlasse_,
                                s ? q(Getrimmt(s->PruefOrdnung)) : QString()));
    }
    // Shows the student together with the first check. With an empty file this is skipped and the
    // panels stay hidden.
    if (s) FuehreAus([this] { WaehleSchueler(false); });
    autoBeratungsdatum_ = AbiBeratungsDatumAuto.Read(einstellungen_);
    dm.AutoSetBeratungsDatum = autoBeratungsdatum_;
    return true;
}

// Resets what belongs to the previous file (history, caption, panels, grid contents) before the
// new one is opened, so a failure leaves an empty window and not the old plan. On success the file
// is open, but no student is shown yet; that is left to WaehleSchueler.
bool TFrm_AbiBeratung::OeffneBeratungsdatei(const QString& pfad, bool) {
    dateiname_ = pfad;
    verlauf_->Leeren();
    setWindowTitle(Produkttitel);
    ZeigeSteuerelemente(false);
    // WaehleSchueler gave the model a pointer to the data module. It is taken away before ap_
    // exchanges the file behind it.
    grdSF_->Modell()->SetzePlan(nullptr);
    try {
        ap_.OeffneBeratungsdatei(pfad.toStdString());
    } catch (const std::exception& e) {
        // The error ends here with a message; callers learn of it from the result or from
        // dateiGeoeffnet_.
        MessageBox::fehler(this, q(e.what()));
        dateiGeoeffnet_ = false;
        return false;
    }
    for (const auto& hinweis : ap_.Hinweise()) {
        MessageBox::zeige(this, MessageBox::Warnung, q(hinweis));
    }
    auto& dm = ap_.DM();
    setzeHeute();
    btnBelegungLoeschen_->setEnabled(LoeschenErlaubt(dm.AenderungenErlaubt));
    const auto datei = QFileInfo(pfad).fileName();
    setWindowTitle(dm.qrySchueler.Leer()
                       ? QStringLiteral("%1 (%2, Datei ist leer)").arg(Produkttitel, datei)
                       : QStringLiteral("%1 (%2)").arg(Produkttitel, datei));
    const auto knopf = SendeKnopfFuer(Getrimmt(dm.qrySchuldaten.BeratungslehrerEMail));
    btnSendMail_->setText(q(knopf.Beschriftung));
    chbxCompressFile_->setVisible(knopf.KomprimierenSichtbar);
    // The EF.2 check can be chosen only for the school form WB. SetzePruefPhase can still enable
    // the button when a plan stands in that phase.
    btnEF2_S_->setEnabled(ap_.Schulform() == "WB");
    dateiGeoeffnet_ = true;
    // Tells the next full WaehleSchueler to take the check phase from the student's plan.
    phaseAusDatei_ = true;
    btnSendMail_->setVisible(true);
    return true;
}

// The data module gets a function and not a fixed text, so the day is read anew at every call and
// a window left open past midnight goes on with the new day.
void TFrm_AbiBeratung::setzeHeute() {
    ap_.DM().Heute = [this] { return Jetzt().date().toString(Qt::ISODate).toStdString(); };
}

// Loads the plan of the current student and connects the grid to it; with nurLaden it stops there.
// Otherwise it also shows the panels and runs the check. EntferneFachbelegung and Sprachwahl call
// it after saving to show the plan afresh, and they restore the selection themselves afterwards.
void TFrm_AbiBeratung::WaehleSchueler(bool nurLaden) {
    auto& dm = ap_.DM();
    ap_.WaehleSchueler(dm.Schueler().ID.value_or(0));
    grdSF_->Modell()->SetzePlan(&dm);
    grdSF_->PasseBreitenAn();
    if (nurLaden) return;
    // The phase a file opens with follows the plan of the student shown first; after that only
    // the phase buttons change it.
    if (phaseAusDatei_) {
        // A plan that yields no phase is checked as E1. The phase must be set before
        // PruefeLaufbahn at the end of this method.
        SetzePruefPhase(dm.AktuellePruefPhase.empty() ? QStringLiteral("E1")
                                                      : q(dm.AktuellePruefPhase));
        phaseAusDatei_ = false;
    }
    // The panels are made visible before the layout call, which measures their heights and size
    // hints.
    ZeigeSteuerelemente(true);
    LegeSeiteAn();
    Memo_->setText(QStringLiteral(" "));
    PruefeLaufbahn();
}

// Passes the phase to the check and marks its button; it does not start a check itself. E1 and E2
// have their own buttons, and any other value, such as G, marks the button for the whole range.
void TFrm_AbiBeratung::SetzePruefPhase(const QString& phase) {
    aktuellePhase_ = phase;
    ap_.SetzePruefPhase(phase.toStdString());
    QPushButton* gedrueckt = phase == QLatin1String("E1")   ? btnEF1_S_
                             : phase == QLatin1String("E2") ? btnEF2_S_
                                                            : btnEF1Q22_S_;
    for (auto* b : {btnEF1_S_, btnEF2_S_, btnEF1Q22_S_}) {
        QFont f = b->font();
        f.setBold(b == gedrueckt);
        f.setItalic(b == gedrueckt);
        b->setFont(f);
    }
    // Opening the file may have disabled the EF.2 button. A plan in phase E2 must still be able to
    // show it as pressed.
    gedrueckt->setEnabled(true);
    gedrueckt->setChecked(true);
}

void TFrm_AbiBeratung::ZeigeSteuerelemente(bool sichtbar) {
    pnlGrid_->setVisible(sichtbar);
    pnlFooter_->setVisible(sichtbar);
    pnlMsg_->setVisible(sichtbar);
    if (!sichtbar) Memo_->clear();
}

// ------------------------------------------------------------------------- the check

void TFrm_AbiBeratung::PruefeLaufbahn() {
    auto& dm = ap_.DM();
    // A pending edit is stored first, so the check never starts with a row half edited.
    if (dm.qrySchuelerFaecher.Bearbeitet()) dm.PlanSpeichern();
    PruefErgebnis e;
    try {
        e = ap_.PruefeLaufbahn();
    } catch (...) {
        // The memo and the focus follow also a check that failed.
        if (!pnlGrid_->isHidden()) {
            Memo_->clear();
            grdSF_->setFocus();
        }
        throw;
    }
    // Taken over after the check has run, because the checker supplies it. WaehleAbiturfach builds
    // its sequence of subject numbers from this value on the next click.
    dm.AbiturfachKette = ap_.Pruefer().AbiturfachKette();
    ZeigeErgebnis(e);
}

void TFrm_AbiBeratung::ZeigeErgebnis(const PruefErgebnis& e) {
    lblPruefungsErgebnis_->setText(q(e.titel));
    std::vector<const Pruefmeldung*> b, s, i;
    for (const auto& m : e.meldungen) {
        if (m.Fehlergruppe == "B") b.push_back(&m);
        if (m.Fehlergruppe == "S") s.push_back(&m);
        if (m.Fehlergruppe == "I") i.push_back(&m);
    }
    for (auto* liste : {&b, &s, &i}) {
        // The stable sort keeps the order of the check for equal ranks: messages with Sortierung
        // 2, 1, 2 come out as second, first, third.
        std::stable_sort(liste->begin(), liste->end(),
                         [](auto* x, auto* y) { return x->Sortierung < y->Sortierung; });
    }
    fuelleListe(grdB_Fehler_, b);
    fuelleListe(grdS_Fehler_, s);
    fuelleListe(grdI_Fehler_, i);
    for (int k = 0; k < 6; ++k) {
        zeigeFeld(edK_[k], e.footer.kurse[k]);
        zeigeFeld(edS_[k], e.footer.stunden[k]);
    }
    zeigeFeld(edKS_, e.footer.anrechenbareKurse);
    zeigeFeld(edSS_, e.footer.jahresstunden);
    zeigeFeld(edDS_E_, e.footer.durchschnittE);
    zeigeFeld(edDS_Q_, e.footer.durchschnittQ);
    grdSF_->Modell()->Aktualisiere();
    // isHidden reports only whether the panel itself was hidden by ZeigeSteuerelemente. isVisible
    // would also be false while the window as a whole is not on screen yet.
    if (!pnlGrid_->isHidden()) {
        Memo_->clear();
        // The first obligation has priority. The first exam duty follows when there is no
        // obligation or its text is empty; information messages are never put into the memo from
        // here.
        if (!b.empty() && !b.front()->Fehlertext.empty())
            ZeigeMeldung(q(b.front()->Fehlertext));
        else if (!s.empty())
            ZeigeMeldung(q(s.front()->Fehlertext));
        grdSF_->setFocus();
    }
}

// Shows the text up to the first line break: "A\nB" becomes "A" and a trailing space.
void TFrm_AbiBeratung::ZeigeMeldung(const QString& text) {
    Memo_->setText(text.section(QLatin1Char('\n'), 0, 0) + QLatin1Char(' '));
}

// ---------------------------------------------------------------------- grid edits

void TFrm_AbiBeratung::FuehreAus(const std::function<void()>& aktion) {
    try {
        aktion();
    } catch (const std::exception& e) {
        if (dateiGeoeffnet_) ap_.DM().PlanVerwerfen();
        // SchreibeHoch may have failed with the wait cursor still set, which must be gone before
        // the message appears. When no override cursor is set the call has no effect.
        QApplication::restoreOverrideCursor();
        MessageBox::fehler(this, q(e.what()));
        if (dateiGeoeffnet_) grdSF_->Modell()->Aktualisiere();
    }
}

// Moves the data module to the plan row behind a grid row and sets the read-only flags of its
// fields. Callers must ask dm.NurLesen between this call and PlanBearbeiten, because
// PlanBearbeiten lifts the flag.
void TFrm_AbiBeratung::WaehleZeile(int row) {
    auto& dm = ap_.DM();
    // A pending edit belongs to the old position and is stored before Position changes.
    if (dm.qrySchuelerFaecher.Bearbeitet()) dm.PlanSpeichern();
    // With the filter for occupied subjects on, grid rows and plan rows have different numbers,
    // hence the translation. A row without a counterpart throws, and FuehreAus shows the message.
    const int i = grdSF_->Modell()->Zeilenindex(row);
    if (i < 0) throw std::out_of_range("no plan row " + std::to_string(row));
    dm.qrySchuelerFaecher.Position = i;
    // The cells the student may not change become read-only.
    const auto* zellen = grdSF_->Modell()->Zellen(row);
    if (!zellen) return;
    // Cells count from 1 and PlanFeld from 0, so cell 1 sets field 0 and cell 7 sets field 6.
    for (int k = 1; k <= 7; ++k) {
        dm.SetzeNurLesen(static_cast<PlanFeld>(k - 1), zellen->Zelle(k).Gesperrt);
    }
    dm.SetzeNurLesen(PlanFeld::FS_BeginnJg, zellen->BeginnGesperrt);
    // The lock of the language sequence is kept in a member of its own, which grdSFKeyDown reads
    // in place of dm.NurLesen.
    sprachenfolgeNurLesen_ = zellen->SprachenfolgeGesperrt;
}

// Moves a half-year cell on to its next course type. The candidates come from WaehleKursartFolge,
// narrowed by the school profile and the combination rules, and NaechsteKursart picks the one
// after the current entry. A locked cell ends the action before anything is changed.
void TFrm_AbiBeratung::WaehleKursart(int row, int spalte) {
    const Planschritt schritt(*verlauf_, Zellenschritt(*grdSF_->Modell(), row, spalte));
    FuehreAus([&] {
        auto& dm = ap_.DM();
        WaehleZeile(row);
        const int k = ZellenNrDerSpalte(spalte);
        // Both rule sets are told the half-year before the filter below asks them for the allowed
        // course types.
        dm.Partner.Kombinationen.SetzeAktuellesHalbjahr(k);
        dm.Partner.Profil.SetzeAktuellesHalbjahr(k);
        // A copy of the row as it was before the edit. The later steps keep reading the old values
        // while SetzeKursart already changes the plan.
        const SchuelerFachZeile zeile = dm.Plan();
        if (dm.NurLesen(static_cast<PlanFeld>(k - 1))) return;
        const auto fachKrz = Getrimmt(zeile.FachKrz);
        const auto sk = Getrimmt(zeile.StatistikKrz);
        const auto& schule = dm.qrySchuldaten;
        KursartZelle zelle{k,
                           ap_.Schulform(),
                           IstJa(dm.Schueler().Sportattest),
                           dm.HasKnownLanguageStart(zeile),
                           dm.IsLateBeginningLanguage(zeile),
                           Getrimmt(sk == "SW" ? schule.ZK_Beginn_SW : schule.ZK_Beginn_GE)};
        // A course type has to pass both the profile and the combination rules. For religion
        // subjects the cell number goes along to the rules, for other subjects 0.
        const auto filter = [&](std::string_view folge) {
            return FiltereKursarten(folge, dm.Partner.Profil.ErlaubteKursarten(fachKrz),
                                    dm.Partner.Kombinationen.ErlaubteKursarten(
                                        fachKrz, sk, PlanModul::IsReligionKey(sk) ? k : 0),
                                    k);
        };
        dm.PlanBearbeiten();
        const auto folge = WaehleKursartFolge(zeile, zelle, filter);
        // A fixed LK is written directly, without looking at what the cell held.
        if (folge.lkFest) {
            dm.SetzeKursart(k, "LK");
        } else {
            const auto schritt = NaechsteKursart(Getrimmt(zeile.*KursartFelder[k - 1]), folge.folge,
                                                 Getrimmt(zeile.AF12_Moegl), false);
            // An additional course does not go into the clicked cell alone. Whatever k was, cell 4
            // is emptied, and cells 5 and 6 both become ZK when the row's USprache is "D".
            if (schritt.zusatzkurs) {
                dm.SetzeKursart(4, std::nullopt);
                if (Getrimmt(zeile.USprache) == "D") {
                    dm.SetzeKursart(5, "ZK");
                    dm.SetzeKursart(6, "ZK");
                }
            } else {
                dm.SetzeKursart(k, schritt.wert);
            }
        }
        // The timestamp is written only when the data set reports a change, so a click that
        // changed nothing leaves it alone.
        if (dm.qrySchuelerFaecher.Bearbeitet()) {
            dm.PlanSpeichern();
            SetzeZeitstempel();
        }
        PruefeLaufbahn();
        // Must follow the check, since it asks the checker for the number of subjects.
        SetzeBeratungsdatum();
    });
}

// Moves the Abitur subject number on to the next one allowed. The sequence depends on
// AbiturfachKette from the last check, so the check at the end also prepares the next click.
void TFrm_AbiBeratung::WaehleAbiturfach(int row) {
    const Planschritt schritt(*verlauf_, Zellenschritt(*grdSF_->Modell(), row, SpAbiturFach));
    FuehreAus([&] {
        auto& dm = ap_.DM();
        WaehleZeile(row);
        if (dm.NurLesen(PlanFeld::AbiturFach)) return;
        const SchuelerFachZeile zeile = dm.Plan();
        dm.PlanBearbeiten();
        // NaechsteKursart works on texts, so the number makes a round trip: a stored 3 goes in as
        // "3", and the answer is read back with stoll. No number goes in as an empty text, and no
        // answer clears the field.
        const auto aktuell = zeile.AbiturFach ? std::to_string(*zeile.AbiturFach) : std::string();
        const auto schritt = NaechsteKursart(aktuell, AbiturfachFolge(zeile, dm.AbiturfachKette),
                                             Getrimmt(zeile.AF12_Moegl), true);
        dm.SetzeAbiturFach(schritt.wert ? Zahl(std::stoll(*schritt.wert)) : std::nullopt);
        dm.PlanSpeichern();
        SetzeZeitstempel();
        PruefeLaufbahn();
    });
}

// Empties a subject's row after a question to the user. The edit is saved before WaehleSchueler
// shows the plan again and checks it.
void TFrm_AbiBeratung::EntferneFachbelegung(int row) {
    const Planschritt schritt(*verlauf_, Zellenschritt(*grdSF_->Modell(), row, SpReset));
    FuehreAus([&] {
        auto& dm = ap_.DM();
        WaehleZeile(row);
        const auto fachBez = q(Getrimmt(dm.Plan().FachBez));
        if (!MessageBox::frage(this,
                               QStringLiteral("Kursbelegungen für \"%1\" entfernen?").arg(fachBez)))
            return;
        const auto* zellen = grdSF_->Modell()->Zellen(row);
        if (!zellen) return;
        std::array<bool, 7> gesperrt{};
        // The locks of the seven cells are handed to LeereFachzeile, with cell 1 at index 0, so
        // that it can tell locked cells from open ones.
        for (int k = 1; k <= 7; ++k) gesperrt[k - 1] = zellen->Zelle(k).Gesperrt;
        // WaehleSchueler loads the plan again, so the position is remembered for restoring the
        // selection.
        const int position = dm.qrySchuelerFaecher.Position;
        dm.PlanBearbeiten();
        LeereFachzeile(dm.qrySchuelerFaecher.Bearbeitung(), gesperrt);
        dm.PlanSpeichern();
        WaehleSchueler(false);
        stelleAuswahlWiederHer(position, SpReset);
        SetzeBeratungsdatum();
    });
}

// Clears one cell: the language sequence, the year in which the language begins, or a course type.
// grdSFKeyDown calls it for Delete and Backspace.
void TFrm_AbiBeratung::LoescheZelle(int row, int spalte) {
    const Planschritt schritt(*verlauf_, Zellenschritt(*grdSF_->Modell(), row, spalte));
    FuehreAus([&] {
        auto& dm = ap_.DM();
        WaehleZeile(row);
        if (spalte == SpSprachenfolge) {
            dm.PlanBearbeiten();
            dm.SetzeFeld(&SchuelerFachZeile::Sprachenfolge, std::nullopt);
            dm.PlanSpeichern();
        } else {
            // The beginning year has its own field; a course column leads to its cell number less
            // one, so cell 3 is field 2.
            const PlanFeld feld = spalte == SpBeginnJg
                                      ? PlanFeld::FS_BeginnJg
                                      : static_cast<PlanFeld>(ZellenNrDerSpalte(spalte) - 1);
            // Remembered before the edit lifts the flag and put back after saving, so the field is
            // not left writable.
            const bool nurLesen = dm.NurLesen(feld);
            dm.PlanBearbeiten();  // lifts read-only for the edit
            if (spalte == SpBeginnJg)
                dm.SetzeFeld(&SchuelerFachZeile::FS_BeginnJg, std::nullopt);
            else
                dm.SetzeKursart(ZellenNrDerSpalte(spalte), std::nullopt);
            dm.PlanSpeichern();
            dm.SetzeNurLesen(feld, nurLesen);
        }
        PruefeLaufbahn();
    });
}

// Handles keys in the grid. Cursor and page keys are left to the grid; the others are swallowed,
// and only Delete, Backspace, Return and Enter have an effect, provided the column takes keys and
// the cell is open.
bool TFrm_AbiBeratung::grdSFKeyDown(QKeyEvent* e) {
    switch (e->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
            // Moving to another cell lifts the block on Return and Enter that an unsuitable or
            // locked cell has set.
            tastenSperre_ = false;
            return false;
        default:
            break;
    }
    if (!dateiGeoeffnet_) return true;
    auto& dm = ap_.DM();
    const auto index = grdSF_->currentIndex();
    const int spalte = index.column();
    const bool nimmtTasten =
        IstKursartSpalte(spalte) || spalte == SpSprachenfolge || spalte == SpBeginnJg;
    // Keys have an effect only with Sprachfolgemodus 0 and on a valid cell in a course, sequence
    // or beginning-year column.
    if (dm.Sprachfolgemodus != 0 || !index.isValid() || !nimmtTasten) {
        tastenSperre_ = true;
        return true;
    }
    if (spalte != SpBeginnJg) {
        // WaehleZeile refreshes the read-only flags for this row, and the test below reads them.
        // Without this call they would still describe the row selected before.
        FuehreAus([&] { WaehleZeile(index.row()); });
        const bool nurLesen =
            spalte == SpSprachenfolge
                ? sprachenfolgeNurLesen_
                : dm.NurLesen(static_cast<PlanFeld>(ZellenNrDerSpalte(spalte) - 1));
        if (nurLesen) {
            dm.PlanVerwerfen();
            tastenSperre_ = true;
            return true;
        }
    }
    if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) {
        LoescheZelle(index.row(), spalte);
        // The deletion ends with a check that refreshes the grid, so the cell is made current
        // again.
        grdSF_->setCurrentIndex(grdSF_->model()->index(index.row(), spalte));
    } else if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !tastenSperre_) {
        // Return goes one row down and stays on the last one: with 10 rows, row 9 gives min(10, 9)
        // = 9.
        grdSF_->setCurrentIndex(grdSF_->model()->index(
            std::min(index.row() + 1, grdSF_->model()->rowCount() - 1), spalte));
    }
    return true;
}

// Stores the language sequence or beginning year chosen in a combo box, then loads and checks the
// plan again.
void TFrm_AbiBeratung::Sprachwahl(int row, int spalte, const QString& krz) {
    const Planschritt schritt(*verlauf_, Zellenschritt(*grdSF_->Modell(), row, spalte));
    FuehreAus([&] {
        auto& dm = ap_.DM();
        WaehleZeile(row);
        dm.PlanBearbeiten();
        // An empty choice is stored as no value.
        const Text wert = krz.isEmpty() ? Text() : Text(krz.toStdString());
        if (spalte == SpSprachenfolge) {
            dm.SetzeFeld(&SchuelerFachZeile::Sprachenfolge, wert);
        } else {
            dm.SetzeFeld(&SchuelerFachZeile::FS_BeginnJg, wert);
            // A dash as beginning year also clears the language sequence of the row.
            if (krz == QLatin1String("-"))
                dm.SetzeFeld(&SchuelerFachZeile::Sprachenfolge, std::nullopt);
        }
        const int position = dm.qrySchuelerFaecher.Position;
        dm.PlanSpeichern();
        WaehleSchueler(false);
        stelleAuswahlWiederHer(position, spalte);
    });
}

void TFrm_AbiBeratung::SetzeZeitstempel() {
    auto& dm = ap_.DM();
    // The ID is read before OeffneSchueler opens the student data again, and it then leads back to
    // the same student.
    const auto id = ap_.AktuelleSchuelerID();
    dm.conABP.execute(
        "update ABP_Schueler set Zeitstempel=:Z where ID=:ID",
        {{"Z", Jetzt().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()}, {"ID", id}});
    dm.OeffneSchueler();
    dm.qrySchueler.GeheZuId(id);
}

// Keeps the counselling date in step with the plan when the automatic setting is on. With fewer
// than 3 subjects in the E phase, an existing date is removed together with the return date; from
// 3 on, today is entered. The subject count comes from the checker, so a check must have run
// before.
void TFrm_AbiBeratung::SetzeBeratungsdatum() {
    if (!autoBeratungsdatum_) return;
    auto& dm = ap_.DM();
    const auto heute = Jetzt().date().toString(Qt::ISODate).toStdString();
    const int faecher = ap_.Pruefer().AnzahlEPhasenFaecher();
    const auto& s = dm.Schueler();
    if (faecher < 3 && !IstLeer(s.DatumBeratung)) {
        dm.SchuelerBearbeiten();
        dm.SchuelerPuffer().DatumBeratung.reset();
        dm.SchuelerPuffer().DatumRuecklauf.reset();
        dm.SchuelerSpeichern();
    } else if (faecher >= 3 && Getrimmt(s.DatumBeratung).substr(0, 10) != heute) {
        dm.SchuelerBearbeiten();
        dm.SchuelerPuffer().DatumBeratung = heute;
        dm.SchuelerSpeichern();
    }
}

// Makes a plan row current again after a reload. The index counts plan rows, not grid rows; a row
// the filter hides has no grid row, and then nothing changes.
void TFrm_AbiBeratung::stelleAuswahlWiederHer(int zeilenindex, int spalte) {
    const int row = grdSF_->Modell()->ZeileZuIndex(zeilenindex);
    if (row >= 0) {
        ap_.DM().qrySchuelerFaecher.Position = zeilenindex;
        // The column is -1 when the grid had no current cell, and column 0 is used in its place.
        grdSF_->setCurrentIndex(grdSF_->model()->index(row, std::max(0, spalte)));
    }
}

// ---------------------------------------------------------- writing up and resetting

bool TFrm_AbiBeratung::FrageHochschreibBereich() {
    TFrm_HochschreibenAbschnitt dialog(this);
    // A dialog is a window of its own and takes no font from its parent: it gets the scaled one.
    dialog.setFont(font());
    dialog.chbxPunkte()->hide();
    dialog.SetzeBereich(hochschreibenVon_.isEmpty() ? QStringLiteral("E1") : hochschreibenVon_,
                        hochschreibenBis_.isEmpty() ? QStringLiteral("Q4") : hochschreibenBis_);
    if (dialog.exec() != QDialog::Accepted) return false;
    hochschreibenVon_ = dialog.Von();
    hochschreibenBis_ = dialog.Bis();
    return true;
}

void TFrm_AbiBeratung::btnKurseHochschreibenClick() {
    if (!dateiGeoeffnet_) return;
    const int eintrag = cbxH_Bereich_->currentIndex();
    if (eintrag == 2 && !FrageHochschreibBereich()) return;
    const auto bereich = HochschreibBereich(eintrag, hochschreibenVon_.toStdString(),
                                            hochschreibenBis_.toStdString());
    // The school's data decide which ranges are permitted; a refused one stops here, before the
    // plan is touched.
    if (!HochschreibenErlaubt(bereich, Getrimmt(ap_.DM().qrySchuldaten.AenderungenErlauben))) {
        MessageBox::fehler(this,
                           QStringLiteral("Die ausgewählte Hochschreibungsart ist nicht erlaubt."));
        return;
    }
    SchreibeHoch(bereich.vonKrz, bereich.bisKrz);
}

// Copies course types onward within a range through WriteUpCourseTypes, then reads the plan again.
// Column, position and student ID are taken beforehand, because reopening the plan replaces the
// rows.
void TFrm_AbiBeratung::SchreibeHoch(const std::string& von, const std::string& bis) {
    const Planschritt schritt(*verlauf_,
                              Bereichsschritt(QStringLiteral("Hochschreiben"), von, bis));
    auto& dm = ap_.DM();
    const int spalte = grdSF_->currentIndex().column();
    const int position = dm.qrySchuelerFaecher.Position;
    const auto id = ap_.AktuelleSchuelerID();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FuehreAus([&] {
        try {
            dm.WriteUpCourseTypes(id, von, false, bis);
        } catch (...) {
            // The plan is read again after a failure too, so the rows shown match what is stored.
            // The exception goes on to FuehreAus, which restores the cursor and shows the message.
            dm.OeffnePlan(id);
            throw;
        }
        dm.OeffnePlan(id);
        // The wait cursor goes before the check. If the check then throws, the second restore in
        // FuehreAus meets no override cursor and does nothing.
        QApplication::restoreOverrideCursor();
        grdSF_->Modell()->Aktualisiere();
        stelleAuswahlWiederHer(position, spalte);
        PruefeLaufbahn();
    });
}

void TFrm_AbiBeratung::btnBelegungLoeschenClick() {
    if (!dateiGeoeffnet_) return;
    const bool abEF1 = cbxL_Bereich_->currentIndex() == 0;
    const auto frage =
        abEF1 ? QStringLiteral("Wirklich alle Belegungen von EF.1 bis Q2.2 zurücksetzen?")
              : QStringLiteral("Wirklich alle Belegungen von Q1.1 bis Q2.2 zurücksetzen?");
    if (MessageBox::frage(this, frage)) BelegungLoeschen(abEF1);
}

// Resets the plan rows one by one inside a single transaction, from EF.1 or from Q1.1 on. The loop
// moves Position through the whole plan, which is why the old position is saved first and restored
// at the end.
void TFrm_AbiBeratung::BelegungLoeschen(bool abEF1) {
    const Planschritt schritt(
        *verlauf_, Bereichsschritt(QStringLiteral("Löschen"), abEF1 ? "E1" : "Q1", "Q4"));
    auto& dm = ap_.DM();
    const int spalte = grdSF_->currentIndex().column();
    const int position = dm.qrySchuelerFaecher.Position;
    FuehreAus([&] {
        try {
            // The whole reset is one change of the plan.
            sql::Transaction t(dm.conABP);
            for (int i = 0; i < static_cast<int>(dm.qrySchuelerFaecher.Zeilen.size()); ++i) {
                dm.qrySchuelerFaecher.Position = i;
                dm.PlanBearbeiten();
                LeereBelegung(dm.qrySchuelerFaecher.Bearbeitung(), abEF1);
                dm.PlanSpeichern();
            }
            t.commit();
        } catch (...) {
            // The transaction object is already destroyed here, without a commit, while rows in
            // memory may have been changed. The pending edit is dropped, both plans are read again
            // and the cell states are computed anew before the exception goes on to FuehreAus.
            dm.PlanVerwerfen();
            dm.OeffnePlan(ap_.AktuelleSchuelerID());
            dm.OeffnePruefPlan(ap_.AktuelleSchuelerID());
            dm.ComputeGridState();
            throw;
        }
        grdSF_->Modell()->Aktualisiere();
        stelleAuswahlWiederHer(position, spalte);
        PruefeLaufbahn();
        SetzeBeratungsdatum();
    });
}

// -------------------------------------------------------------------------- layout

void TFrm_AbiBeratung::AendereSchrift(int schritt) {
    QFont f = grdSF_->font();
    const int pixel = QFontInfo(f).pixelSize();
    const double punkte = QFontInfo(f).pointSizeF();
    if (schritt < 0 && punkte <= 6) return;
    if (schritt > 0 && pixel >= schriftBasisHoehe_) return;
    f.setPixelSize(pixel + schritt);
    grdSF_->SetzeSchrift(f);
    QFont c = chbxNurBelegteFaecher_->font();
    c.setPixelSize(pixel + schritt);
    chbxNurBelegteFaecher_->setFont(c);
    // A new font can change the columns, so the footer fields and the split of the page are both
    // computed again.
    spaltenGemessen_.fill(false);
    LegeFooterFelderAn();
    LegeSeiteAn();
}

// Divides the left column between grid and footer. The calculation starts from the number of rows
// shown, so it is repeated after the filter, the font or the window size has changed.
void TFrm_AbiBeratung::LegeSeiteAn() {
    if (!dateiGeoeffnet_) return;
    const int seite = splBottom_->height();
    const int splitter = splBottom_->handleWidth();
    // The footer never asks for less than its contents need: a size hint of 140 beats the fixed
    // 90.
    const int footerMin = std::max(FooterMin, pnlFooter_->sizeHint().height());
    const int footer =
        FooterHoehe(grdSF_->model()->rowCount(), Titelzeilen,
                    120 * grdSF_->verticalHeader()->defaultSectionSize() / (18 * 12 / 10),
                    skalierung_.ScalePercent(), seite, splitter, footerMin, GridMin);
    // Both parts and the handle add up to the full height: 800 pixels with a footer of 200 and a
    // handle of 5 leave 595 for the grid.
    splBottom_->setSizes({seite - footer - splitter, footer});
    LegeMeldungsteileAn();
}

// Gives the two lower lists together half the height, but at least ListenMin, and splits that half
// between them. At 600 pixels the lower part gets 300 and each list 150; at 150 pixels the minimum
// of 100 applies.
void TFrm_AbiBeratung::LegeMeldungsteileAn() {
    const int gesamt = splMsg_->height();
    const int unten = std::max(ListenMin, gesamt / 2);
    splMsg_->setSizes({gesamt - unten - splMsg_->handleWidth(), unten});
    pnlSI_->setSizes({unten - unten / 2, unten / 2});
}

// Places the footer fields by hand below the grid columns they belong to. It has to run again
// whenever a column moves or changes its width.
void TFrm_AbiBeratung::LegeFooterFelderAn() {
    if (!grdSF_ || !pnlFelder_) return;
    const auto* kopf = grdSF_->horizontalHeader();
    // Left edge of a column in the coordinates of pnlFelder_. Grid and panel have different
    // parents, so the way leads through the window: a column at 100 in a viewport starting at 30
    // lies at 130, which is 120 in a panel starting at 10.
    const auto links = [&](int spalte) {
        const QPoint p =
            grdSF_->viewport()->mapTo(this, QPoint(kopf->sectionViewportPosition(spalte), 0));
        return pnlFelder_->mapFrom(this, p).x();
    };
    const int zeile = 26, feldHoehe = 22;
    for (int k = 0; k < 6; ++k) {
        const int x = links(SpE1 + k) + 1;
        // One pixel stays free on either side: a column at 100 with a width of 50 gets a field
        // from 101 with a width of 48.
        const int w = kopf->sectionSize(SpE1 + k) - 2;
        edS_[k]->setGeometry(x, 0, w, feldHoehe);
        edK_[k]->setGeometry(x, zeile, w, feldHoehe);
        spaltenGemessen_[k] = true;
    }
    const int x1 = links(SpE1) + 1;
    const QFontMetrics fm(lblDurchschnitt_->font());
    // The three labels share a left edge that is measured from the text of lblDurchschnitt_, with
    // 9 pixels to spare before the first column.
    const int lx = x1 - fm.horizontalAdvance(lblDurchschnitt_->text()) - 5 - 4;
    lblWStd_->setGeometry(lx, 0, x1 - lx, feldHoehe);
    lblKurse_->setGeometry(lx, zeile, x1 - lx, feldHoehe);
    lblDurchschnitt_->setGeometry(lx, 2 * zeile, x1 - lx, feldHoehe);
    // The average spans both E columns. With columns at 100 and 150, each 50 wide, it starts at
    // 101 with a width of 98 and ends at pixel 198, exactly below the end of the second sum field.
    edDS_E_->setGeometry(x1, 2 * zeile, links(SpE2) + kopf->sectionSize(SpE2) - 1 - x1, feldHoehe);
    const int xq = links(SpQ1) + 1;
    // Uses the field placed by the loop above, so it must come after it. QRect::right() is the
    // last pixel inside, hence the + 1.
    edDS_Q_->setGeometry(xq, 2 * zeile, edS_[5]->geometry().right() - xq + 1, feldHoehe);
    const int xa = links(SpAbiturFach) + 1;
    const int wa = kopf->sectionSize(SpAbiturFach) - 2;
    const int xr = links(SpReset) + 1;
    // The info buttons are at most as wide as they are high, 22 pixels, and narrower when the
    // column is.
    const int wr = std::min(feldHoehe, kopf->sectionSize(SpReset) - 2);
    edSS_->setGeometry(xa, 0, wa, feldHoehe);
    edKS_->setGeometry(xa, zeile, wa, feldHoehe);
    btnSSInfo_->setGeometry(xr, 0, wr, feldHoehe);
    btnKSInfo_->setGeometry(xr, zeile, wr, feldHoehe);
}

void TFrm_AbiBeratung::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    LegeSeiteAn();
    LegeFooterFelderAn();
}

// Heights and column positions are final only once the window is shown, so the layout done earlier
// is repeated here.
void TFrm_AbiBeratung::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    LegeSeiteAn();
    LegeFooterFelderAn();
}

}  // namespace wevo::gui
