/*
 * Builds the planning window and turns clicks and keys into plan commands. Starte opens a file,
 * lets the student pick himself out of a collective one and shows his plan. An edit runs inside
 * FuehreAus, which drops a displayed proposal, reports errors and restarts the save timer; within
 * it befehle_ carries out the command and Zeige brings grid, selection, check result and change
 * line up to date. The grid's model holds a pointer to the plan in ap_, so it is set to null
 * before a file is opened or closed. dateiGeoeffnet_ tells whether there is a plan to work on.
 */
#include "gui/Hauptfenster.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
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
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "gui/Dialoge.h"
#include "gui/Hochschreiben.h"
#include "gui/Intro.h"
#include "gui/Meldungsliste.h"
#include "gui/PlanGrid.h"
#include "gui/RueckgaengigKnoepfe.h"
#include "gui/Vorschlagsanzeige.h"
#include "planfile/Archiv.h"
#include "planfile/Versand.h"
#include "workstation/Bearbeitungsschritte.h"
#include "workstation/Kursartwahl.h"
#include "workstation/Planbefehle.h"

namespace wevo::gui {

namespace {

const QString Produkttitel = QStringLiteral("WeVO");
// Smallest heights in pixels. LegeSeiteAn hands the first two to the division between grid and
// footer, and ListenMin keeps the message lists from being squeezed shut.
constexpr int FusszeileMin = 90;
constexpr int GridMin = 160;
constexpr int ListenMin = 100;
constexpr int Titelzeilen = 4;
// The message panel takes a quarter of the window, within these bounds.
constexpr int MeldungsbreiteMin = 264;
constexpr int MeldungsbreiteMax = 330;

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// These fields only display results: they are read-only and take no focus, so that neither a click
// nor Tab leads the keyboard away from the grid.
QLineEdit* fusszeilenfeld(QWidget* parent, const QString& name) {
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

// A message list under its title; `knopf` sits beside the title.
QWidget* listenPanel(QWidget* parent, const QString& name, const QString& ueberschrift,
                     QTableWidget* liste, QPushButton* knopf = nullptr) {
    auto* w = new QWidget(parent);
    w->setObjectName(name);
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(0, 4, 0, 0);
    l->setSpacing(2);
    auto* kopf = new QLabel(ueberschrift, w);
    QFont f = kopf->font();
    f.setBold(true);
    kopf->setFont(f);
    auto* zeile = new QHBoxLayout;
    zeile->addWidget(kopf, 1);
    if (knopf) {
        knopf->setParent(w);
        zeile->addWidget(knopf);
    }
    l->addLayout(zeile);
    liste->setParent(w);
    l->addWidget(liste);
    w->setMinimumHeight(ListenMin);
    return w;
}

// Two of the colours stand for surfaces of the current palette and are looked up there, so that
// they follow the desktop's theme; the others have a fixed RGB value. The colour goes into the
// Base role, which is the background a line edit paints.
void setzeFarbe(QLineEdit* e, Farbe farbe) {
    QPalette pal = e->palette();
    QColor c;
    if (farbe == Farbe::Fensterflaeche)
        c = QApplication::palette().color(QPalette::Base);
    else if (farbe == Farbe::Knopfflaeche)
        c = QApplication::palette().color(QPalette::Button);
    else
        c = QColor::fromRgb(FarbeRGB(farbe));
    pal.setColor(QPalette::Base, c);
    e->setPalette(pal);
}

void zeigeFeld(QLineEdit* e, const Fusszeilenfeld& f) {
    e->setText(q(f.text));
    setzeFarbe(e, f.farbe);
}

// The texts are copied into the list, so the message pointers need to be valid only during this
// call.
void fuelleListe(Meldungsliste* t, const std::vector<const Pruefmeldung*>& meldungen) {
    QStringList texte;
    for (const auto* m : meldungen) texte << q(m->Fehlertext);
    t->Fuelle(texte);
}

}  // namespace

// befehle_ works on ap_ and receives it here. C++ initialises members in the order of their
// declaration, so ap_ must be declared before befehle_.
Hauptfenster::Hauptfenster(SettingsStore& einstellungen, QWidget* parent)
    : QMainWindow(parent),
      einstellungen_(einstellungen),
      ap_(ArchivKennwort.Read(einstellungen), DatenbankKennwort.Read(einstellungen)),
      befehle_(ap_) {
    // The commands take the time from the window's Jetzt through this callback, as text of the
    // form year-month-day hour:minute:second.
    befehle_.Jetzt = [this] {
        return Jetzt().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    };
    setObjectName(QStringLiteral("Hauptfenster"));
    setWindowTitle(Produkttitel);
    // The order of these steps matters: the scale must be known and the page built before
    // wendeSkalierungAn can set the grid's font, and the tab order links widgets that baueSeite
    // creates.
    skalierung_.SetScalePercent(ReadFormScalePercent(einstellungen_));
    baueSeite();
    legeTabReihenfolgeFest();
    wendeSkalierungAn();
    // Measured after the scaling, so the scaled font is the upper limit up to which AendereSchrift
    // lets the student enlarge the text again.
    schriftBasisHoehe_ = QFontInfo(grid_->font()).pixelSize();
    ZeigeSteuerelemente(false);
    // Every click is committed to the working database, the journal; the planning file is
    // written from it a few seconds after the last click, at closing and at sending.
    ap_.FuehreJournal(true);
    // A single-shot timer that is started again begins anew. Clicks at seconds 0, 2 and 4
    // therefore lead to one save at second 7, not to three.
    speicherTimer_ = new QTimer(this);
    speicherTimer_->setSingleShot(true);
    speicherTimer_->setInterval(3000);
    connect(speicherTimer_, &QTimer::timeout, this, &Hauptfenster::SpeichereNachPause);
}

void Hauptfenster::SetzeSpeicherpause(int millisekunden) {
    speicherTimer_->setInterval(millisekunden);
}

Hauptfenster::~Hauptfenster() {
    // Closing comes first, since it still needs the timer, the grid and its model. After a regular
    // closeEvent the file is closed already; then this call merely stops the timer and drops the
    // proposal.
    SchliesseDatei();
    AbiBeratungsDatumAuto.Write(einstellungen_, befehle_.AutomatischesBeratungsdatum());
    // The page goes while the window is whole: the grid, emptied by the closing, still signals
    // the window while it is taken apart.
    delete takeCentralWidget();
}

void Hauptfenster::closeEvent(QCloseEvent* event) {
    // The plan is saved and its database closed before the base class handles the event, thus
    // while the window can still be the parent of a message.
    SchliesseDatei();
    QMainWindow::closeEvent(event);
}

void Hauptfenster::wendeSkalierungAn() {
    const auto* screen = QGuiApplication::primaryScreen();
    // Without a screen a width of 1024 is assumed, so that the scaling decision still has a number
    // to work with.
    const int breite = screen ? screen->geometry().width() : 1024;
    resize(1260, 860);
    if (skalierung_.OnWindowCreated(false, breite) == WindowScaling::Step::ScaleWindow) {
        // Font and window size are scaled together. The grid gets the font through SetzeSchrift as
        // well, since it has its own way of applying one.
        QFont f = font();
        f.setPointSizeF(f.pointSizeF() * skalierung_.Ratio());
        setFont(f);
        grid_->SetzeSchrift(f);
        resize(skalierung_.Nearest(width()), skalierung_.Nearest(height()));
    }
    passeAnBildschirmAn();
}

// A window taller or wider than the screen would hide the send button below the screen's
// edge (a laptop of 1280 × 800): it shrinks to the free part of the screen and opens maximised.
void Hauptfenster::passeAnBildschirmAn() {
    const auto* screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect frei = screen->availableGeometry();
    // One side that is too long is enough. A window of 1260 × 860 on a free area of 1280 × 760
    // fits in width but not in height: it becomes 1260 × 760 and is then maximised. The smaller
    // size stays as the one to which the window returns when it is no longer maximised.
    if (width() <= frei.width() && height() <= frei.height()) return;
    resize(std::min(width(), frei.width()), std::min(height(), frei.height()));
    setWindowState(windowState() | Qt::WindowMaximized);
}

// ------------------------------------------------------------------------ building

void Hauptfenster::baueSeite() {
    // The grid with its change line and proposal panel goes into the upper part of a splitter, the
    // footer into the lower part, and the messages stand to the right. The splitter and the grid
    // must exist before baueFusszeile runs, which uses the splitter as parent.
    auto* zentral = new QWidget(this);
    zentral->setObjectName(QStringLiteral("Hauptbereich"));
    auto* h = new QHBoxLayout(zentral);
    h->setContentsMargins(4, 4, 4, 4);
    gridSplitter_ = new QSplitter(Qt::Vertical, zentral);
    gridSplitter_->setObjectName(QStringLiteral("PlanTeiler"));
    gridSplitter_->setChildrenCollapsible(false);
    gridPanel_ = new QWidget(gridSplitter_);
    gridPanel_->setObjectName(QStringLiteral("PlanBereich"));
    gridPanel_->setMinimumHeight(GridMin);
    auto* g = new QVBoxLayout(gridPanel_);
    g->setContentsMargins(0, 0, 0, 0);
    grid_ = new PlanGrid(gridPanel_);
    g->addWidget(grid_, 1);
    // the line that names what a command changed beside the clicked cell
    aenderungsZeile_ = new QLabel(gridPanel_);
    aenderungsZeile_->setObjectName(QStringLiteral("AuchGeaendert"));
    aenderungsZeile_->setTextFormat(Qt::PlainText);
    aenderungsZeile_->setWordWrap(true);
    // Room for one line is kept even while the label is empty, so the grid does not jump when the
    // first text appears.
    aenderungsZeile_->setMinimumHeight(aenderungsZeile_->fontMetrics().lineSpacing() + 4);
    g->addWidget(aenderungsZeile_);
    vorschlag_ = new Vorschlagsanzeige(gridPanel_);
    vorschlag_->hide();
    g->addWidget(vorschlag_);
    connect(vorschlag_, &Vorschlagsanzeige::Uebernehmen, this, &Hauptfenster::UebernimmVorschlag);
    connect(vorschlag_, &Vorschlagsanzeige::Verwerfen, this, &Hauptfenster::VerwirfVorschlag);
    gridSplitter_->addWidget(gridPanel_);
    gridSplitter_->addWidget(baueFusszeile());
    h->addWidget(gridSplitter_, 1);
    h->addWidget(baueMeldungen());
    setCentralWidget(zentral);

    // This signal comes from the grid and also from TasteImGrid, which emits it for the space bar.
    // Other columns than the course types and the Abitur subject are ignored here.
    connect(grid_, &PlanGrid::Kursartklick, this, [this](const QModelIndex& i) {
        if (IstKursartSpalte(i.column()))
            WaehleKursart(i.row(), i.column());
        else if (i.column() == SpAbiturFach)
            WaehleAbiturfach(i.row());
    });
    connect(grid_, &PlanGrid::Zeilenklick, this,
            [this](const QModelIndex& i) { EntferneFachbelegung(i.row()); });
    // The footer's fields stand under the grid's columns without a layout that ties them together,
    // so each change of the columns has to place them anew.
    connect(grid_, &PlanGrid::Spaltenlage, this, [this] {
        spaltenGemessen_.fill(false);
        LegeFusszeilenfelderAn();
    });
    // Queued: storing the choice shows the student again, which closes the combo.
    connect(grid_->Modell(), &PlanModell::Sprachwahl, this, &Hauptfenster::Sprachwahl,
            Qt::QueuedConnection);
    connect(grid_->InfoKnopf(), &QToolButton::clicked, this, [this] {
        MessageBox::information(
            this, QStringLiteral("Um eine Kursart einzutragen, führen Sie einen Einfachklick mit "
                                 "der rechten Maustaste durch. Bei jedem Klick werden "
                                 "nacheinander die jeweils verfügbaren Kursarten eingetragen.\n\n"
                                 "Mit der Tastatur: Die Pfeiltasten wählen ein Feld. S, M, L "
                                 "(LK), Z (ZK), V und A (AT) tragen die Kursart ein, die das "
                                 "Feld anbietet; die Leertaste schaltet wie ein Rechtsklick "
                                 "weiter, Entf leert das Feld. Im Feld Abiturfach setzen 1 bis "
                                 "4 das Abiturfach, 0 entfernt es. F4 öffnet die Listen der "
                                 "Sprachenfolge und des Beginns. Tab führt zu den Knöpfen."));
    });
    // The handler's result tells whether the key is dealt with: TasteImGrid returns false for the
    // arrow and paging keys, which the grid itself is to handle.
    grid_->Tastenbehandlung = [this](QKeyEvent* e) { return TasteImGrid(e); };
    connect(gridSplitter_, &QSplitter::splitterMoved, this, [this] { LegeMeldungsteileAn(); });
}

// Tab goes from the grid through the footer's buttons to the student panel; the grid's info
// button comes last, so that the first Tab out of the grid reaches the plan's commands.
void Hauptfenster::legeTabReihenfolgeFest() {
    // The widgets must all exist by now. The two font buttons are not members and are looked up by
    // object name, so a new name in baueFusszeile has to be changed here too.
    const std::vector<QWidget*> reihe = {grid_,
                                         hochschreibenKnopf_,
                                         hochschreibBereich_,
                                         loeschenKnopf_,
                                         loeschBereich_,
                                         verlauf_->RueckgaengigKnopf(),
                                         verlauf_->WiederholenKnopf(),
                                         findChild<QPushButton*>(QStringLiteral("SchriftKleiner")),
                                         findChild<QPushButton*>(QStringLiteral("SchriftGroesser")),
                                         nurBelegte_,
                                         vorschlagKnopf_,
                                         phaseEF1_,
                                         phaseEF2_,
                                         phaseGesamt_,
                                         druckenKnopf_,
                                         komprimieren_,
                                         sendenKnopf_,
                                         grid_->InfoKnopf()};
    // setTabOrder links two widgets at a time, so the chain is made of overlapping pairs: first to
    // second, second to third, up to the info button. Stopping at i + 1 keeps the last access
    // inside the vector.
    for (std::size_t i = 0; i + 1 < reihe.size(); ++i) setTabOrder(reihe[i], reihe[i + 1]);
}

QWidget* Hauptfenster::baueFusszeile() {
    fusszeile_ = new QWidget(gridSplitter_);
    fusszeile_->setObjectName(QStringLiteral("Fusszeile"));
    auto* v = new QVBoxLayout(fusszeile_);
    v->setContentsMargins(0, 4, 0, 0);
    v->setSpacing(4);
    fusszeilenfelder_ = new QWidget(fusszeile_);
    fusszeilenfelder_->setObjectName(QStringLiteral("Fusszeilenfelder"));
    // Three rows of 26 pixels: hours, courses and averages. LegeFusszeilenfelderAn places the
    // fields by hand with the same row height, so both numbers must change together.
    fusszeilenfelder_->setFixedHeight(3 * 26);
    // One field for each half-year; index 0 is EF.1 and 5 is Q2.2, in the order of the grid's
    // columns.
    for (int i = 0; i < 6; ++i) {
        stundenFelder_[i] =
            fusszeilenfeld(fusszeilenfelder_, QStringLiteral("Stunden%1").arg(i + 1));
        kurseFelder_[i] = fusszeilenfeld(fusszeilenfelder_, QStringLiteral("Kurse%1").arg(i + 1));
    }
    jahresstundenFeld_ = fusszeilenfeld(fusszeilenfelder_, QStringLiteral("Jahresstunden"));
    anrechenbarFeld_ = fusszeilenfeld(fusszeilenfelder_, QStringLiteral("AnrechenbareKurse"));
    durchschnittEFeld_ = fusszeilenfeld(fusszeilenfelder_, QStringLiteral("DurchschnittEPhase"));
    durchschnittQFeld_ = fusszeilenfeld(fusszeilenfelder_, QStringLiteral("DurchschnittQPhase"));
    stundenText_ = new QLabel(QStringLiteral("Wochenstd."), fusszeilenfelder_);
    kurseText_ = new QLabel(QStringLiteral("Kurse"), fusszeilenfelder_);
    durchschnittText_ = new QLabel(QStringLiteral("Durchschnitt"), fusszeilenfelder_);
    // The click handler runs long after this function has returned, so it keeps a copy of the text
    // instead of a reference.
    const auto infoKnopf = [this](const QString& name, const QString& text) {
        auto* b = new QPushButton(QStringLiteral("?"), fusszeilenfelder_);
        b->setObjectName(name);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this,
                [this, text] { MessageBox::information(this, text); });
        return b;
    };
    jahresstundenInfo_ =
        infoKnopf(QStringLiteral("JahresstundenInfo"),
                  QStringLiteral("Dies ist die Summe der durchschnittlichen Jahresstunden"));
    anrechenbarInfo_ = infoKnopf(
        QStringLiteral("AnrechenbareKurseInfo"),
        QStringLiteral("Dies ist die Anzahl der anrechenbaren Kurse aus der Qualifikationsphase"));
    v->addWidget(fusszeilenfelder_);

    auto* knoepfe = new QHBoxLayout;
    knoepfe->setSpacing(6);
    hochschreibenKnopf_ = new QPushButton(QStringLiteral("Hochschreiben"), fusszeile_);
    hochschreibenKnopf_->setObjectName(QStringLiteral("KurseHochschreiben"));
    hochschreibBereich_ = new QComboBox(fusszeile_);
    hochschreibBereich_->setObjectName(QStringLiteral("HochschreibBereich"));
    // The position of the entry is what counts, not its caption: the index goes to the command as
    // it is, and index 2 makes Hochschreiben ask for the range first.
    hochschreibBereich_->addItems({QStringLiteral("EF.1 bis Q2.2"), QStringLiteral("EF.2 bis Q2.2"),
                                   QStringLiteral("von... bis...")});
    loeschenKnopf_ = new QPushButton(QStringLiteral("Löschen"), fusszeile_);
    loeschenKnopf_->setObjectName(QStringLiteral("BelegungLoeschen"));
    loeschBereich_ = new QComboBox(fusszeile_);
    loeschBereich_->setObjectName(QStringLiteral("LoeschBereich"));
    // Zuruecksetzen reads index 0 as "from EF.1"; the other entry leaves EF.1 and EF.2 alone. The
    // order here must match that test.
    loeschBereich_->addItems({QStringLiteral("EF.1 bis Q2.2"), QStringLiteral("Q1.1 bis Q2.2")});
    auto* kleiner = new QPushButton(QStringLiteral("A-"), fusszeile_);
    kleiner->setObjectName(QStringLiteral("SchriftKleiner"));
    kleiner->setToolTip(QStringLiteral("Schriftgröße verkleinern"));
    auto* groesser = new QPushButton(QStringLiteral("A+"), fusszeile_);
    groesser->setObjectName(QStringLiteral("SchriftGroesser"));
    groesser->setToolTip(QStringLiteral("Schriftgröße erhöhen"));
    for (auto* b : {kleiner, groesser}) b->setFixedWidth(34);
    nurBelegte_ = new QCheckBox(QStringLiteral("Nur belegte Fächer zeigen"), fusszeile_);
    nurBelegte_->setObjectName(QStringLiteral("NurBelegteFaecher"));
    // Two rows of buttons, so that the footer stays as narrow as the grid of a window 1024
    // pixels wide: the plan's commands, then the view.
    knoepfe->addWidget(hochschreibenKnopf_);
    knoepfe->addWidget(hochschreibBereich_);
    knoepfe->addSpacing(16);
    knoepfe->addWidget(loeschenKnopf_);
    knoepfe->addWidget(loeschBereich_);
    // The helper builds both buttons, but the window places them in its own row, and FuehreAus has
    // it refresh their state after each action.
    verlauf_ = new RueckgaengigKnoepfe(*this, fusszeile_);
    knoepfe->addSpacing(16);
    knoepfe->addWidget(verlauf_->RueckgaengigKnopf());
    knoepfe->addWidget(verlauf_->WiederholenKnopf());
    knoepfe->addStretch(1);
    v->addLayout(knoepfe);
    auto* ansicht = new QHBoxLayout;
    ansicht->setSpacing(6);
    ansicht->addWidget(kleiner);
    ansicht->addWidget(groesser);
    ansicht->addSpacing(8);
    ansicht->addWidget(nurBelegte_);
    ansicht->addStretch(1);
    v->addLayout(ansicht);
    // The hint memo shows one message in full: a long one wraps onto further lines.
    memo_ = new QLabel(fusszeile_);
    memo_->setObjectName(QStringLiteral("Hinweiszeile"));
    memo_->setTextFormat(Qt::PlainText);
    memo_->setWordWrap(true);
    memo_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    memo_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    memo_->setFocusPolicy(Qt::NoFocus);
    memo_->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    memo_->setMargin(2);
    memo_->setBackgroundRole(QPalette::Base);
    memo_->setAutoFillBackground(true);
    // Room for two text lines, the frame on both sides and 4 pixels for the margin. With a line
    // spacing of 16 and a frame of 1 that is 32 + 2 + 4 = 38, so a message of one or two lines
    // leaves the height as it is.
    memo_->setMinimumHeight(2 * memo_->fontMetrics().lineSpacing() + 2 * memo_->frameWidth() + 4);
    v->addWidget(memo_);
    v->addStretch(1);

    connect(hochschreibenKnopf_, &QPushButton::clicked, this, &Hauptfenster::Hochschreiben);
    connect(loeschenKnopf_, &QPushButton::clicked, this, &Hauptfenster::Zuruecksetzen);
    connect(kleiner, &QPushButton::clicked, this, [this] { AendereSchrift(-1); });
    connect(groesser, &QPushButton::clicked, this, [this] { AendereSchrift(+1); });
    // clicked is sent for the student's own action and not when a program sets the box. The flag
    // is stored in the plan module, from which the model takes its rows; the number of rows
    // changes with it, hence the new division of the page.
    connect(nurBelegte_, &QCheckBox::clicked, this, [this](bool an) {
        if (!dateiGeoeffnet_) return;
        ap_.Modul().NurBelegteFaecher = an;
        grid_->Modell()->Aktualisiere();
        LegeSeiteAn();
    });
    return fusszeile_;
}

QWidget* Hauptfenster::baueMeldungen() {
    meldungsPanel_ = new QWidget(this);
    meldungsPanel_->setObjectName(QStringLiteral("Meldungsbereich"));
    meldungsPanel_->setFixedWidth(MeldungsbreiteMax);
    auto* v = new QVBoxLayout(meldungsPanel_);
    v->setContentsMargins(4, 0, 0, 0);
    ergebnisTitel_ = new QLabel(meldungsPanel_);
    ergebnisTitel_->setObjectName(QStringLiteral("PruefungsErgebnis"));
    ergebnisTitel_->setWordWrap(true);
    QFont f = ergebnisTitel_->font();
    f.setBold(true);
    f.setUnderline(true);
    ergebnisTitel_->setFont(f);
    v->addWidget(ergebnisTitel_);

    belegungsMeldungen_ = meldungsliste(meldungsPanel_, QStringLiteral("Belegungsmeldungen"));
    klausurMeldungen_ = meldungsliste(meldungsPanel_, QStringLiteral("Klausurmeldungen"));
    hinweisMeldungen_ = meldungsliste(meldungsPanel_, QStringLiteral("Hinweismeldungen"));
    meldungsSplitter_ = new QSplitter(Qt::Vertical, meldungsPanel_);
    meldungsSplitter_->setObjectName(QStringLiteral("Meldungsteiler"));
    meldungsSplitter_->setChildrenCollapsible(false);
    // shown while a B or S message is listed; keeps its room when hidden, so the lists stay
    vorschlagKnopf_ = new QPushButton(QStringLiteral("Vorschlag"), meldungsPanel_);
    vorschlagKnopf_->setObjectName(QStringLiteral("Vorschlagen"));
    vorschlagKnopf_->setToolTip(
        QStringLiteral("Die kleinste Änderung der Planung suchen, nach der keine Belegungs- "
                       "und Klausurfehler mehr bleiben, und sie zeigen."));
    // A hidden widget normally gives up its place in the layout, which would move the title and
    // the list each time the button comes or goes.
    auto politik = vorschlagKnopf_->sizePolicy();
    politik.setRetainSizeWhenHidden(true);
    vorschlagKnopf_->setSizePolicy(politik);
    vorschlagKnopf_->hide();
    connect(vorschlagKnopf_, &QPushButton::clicked, this, &Hauptfenster::SchlageVor);
    meldungsSplitter_->addWidget(listenPanel(meldungsSplitter_, QStringLiteral("BelegungsPanel"),
                                             QStringLiteral("Belegungsverpflichtungen"),
                                             belegungsMeldungen_, vorschlagKnopf_));
    listenSplitter_ = new QSplitter(Qt::Vertical, meldungsSplitter_);
    listenSplitter_->setObjectName(QStringLiteral("KlausurUndHinweisTeiler"));
    listenSplitter_->setChildrenCollapsible(false);
    listenSplitter_->setMinimumHeight(ListenMin);
    listenSplitter_->addWidget(listenPanel(listenSplitter_, QStringLiteral("KlausurPanel"),
                                           QStringLiteral("Klausurverpflichtungen"),
                                           klausurMeldungen_));
    listenSplitter_->addWidget(listenPanel(listenSplitter_, QStringLiteral("HinweisPanel"),
                                           QStringLiteral("Informationen"), hinweisMeldungen_));
    // Each of the two panels came with a minimum of 100 pixels, which together would exceed the
    // 100 their splitter asks for. With 40 each they fit into it.
    for (auto* w : {listenSplitter_->widget(0), listenSplitter_->widget(1)})
        w->setMinimumHeight(40);
    meldungsSplitter_->addWidget(listenSplitter_);
    v->addWidget(meldungsSplitter_, 1);
    v->addWidget(baueSchuelerPanel());
    // When the student drags the upper divider, the two lower lists share the new height evenly.
    // Taking h - h / 2 for the first keeps the sum exact: 201 becomes 101 and 100.
    connect(meldungsSplitter_, &QSplitter::splitterMoved, this, [this] {
        const int h = listenSplitter_->height();
        listenSplitter_->setSizes({h - h / 2, h / 2});
    });

    // The memo follows the current row of a list.
    for (auto* liste : {belegungsMeldungen_, klausurMeldungen_, hinweisMeldungen_}) {
        // Row -1 means that the list has no current row. The first list reports to the memo even
        // without the focus; the other two do so only when the student is in them, so that a
        // change of their current row from elsewhere does not replace the text shown.
        connect(liste, &QTableWidget::currentCellChanged, this, [this, liste](int row) {
            if (row < 0) return;
            if (liste == belegungsMeldungen_ || liste->hasFocus())
                ZeigeMeldung(liste->item(row, 0)->text());
        });
        // A click on the row that is already current sends no currentCellChanged, so the click
        // itself has to bring the message back into the memo.
        connect(liste, &QTableWidget::cellClicked, this,
                [this, liste](int row) { ZeigeMeldung(liste->item(row, 0)->text()); });
    }
    return meldungsPanel_;
}

QWidget* Hauptfenster::baueSchuelerPanel() {
    schuelerPanel_ = new QWidget(meldungsPanel_);
    schuelerPanel_->setObjectName(QStringLiteral("Schuelerbereich"));
    auto* v = new QVBoxLayout(schuelerPanel_);
    v->setContentsMargins(0, 8, 0, 0);
    auto* phasen = new QHBoxLayout;
    phaseEF1_ = new QPushButton(QStringLiteral("EF.1"), schuelerPanel_);
    phaseEF1_->setObjectName(QStringLiteral("PhaseEF1"));
    phaseEF2_ = new QPushButton(QStringLiteral("EF.2"), schuelerPanel_);
    phaseEF2_->setObjectName(QStringLiteral("PhaseEF2"));
    phaseGesamt_ = new QPushButton(QStringLiteral("EF.1 bis Q2.2"), schuelerPanel_);
    phaseGesamt_->setObjectName(QStringLiteral("PhaseGesamt"));
    // A button group is exclusive by default: checking one phase button releases the others.
    phasenGruppe_ = new QButtonGroup(this);
    // Each button may shrink to its caption in bold italic, as it shows when pressed, so that
    // the whole course's longer caption has room in a narrow panel.
    for (auto* b : {phaseEF1_, phaseEF2_, phaseGesamt_}) {
        b->setCheckable(true);
        phasenGruppe_->addButton(b);
        phasen->addWidget(b, b == phaseGesamt_ ? 2 : 1);
        QFont gedrueckt = b->font();
        gedrueckt.setBold(true);
        gedrueckt.setItalic(true);
        b->setMinimumWidth(QFontMetrics(gedrueckt).horizontalAdvance(b->text()) + 16);
    }
    v->addLayout(phasen);
    // Setting the phase and checking run as one action, so an error in either is reported once.
    // The lambda is a local variable, which is why the connections below store a copy of it.
    const auto phase = [this](const QString& p) {
        FuehreAus([this, p] {
            SetzePruefPhase(p);
            PruefeLaufbahn();
        });
    };
    // E1, E2 and G are the phase codes that SetzePruefPhase understands; it maps every code other
    // than the first two to the button for the whole course.
    connect(phaseEF1_, &QPushButton::clicked, this, [phase] { phase(QStringLiteral("E1")); });
    connect(phaseEF2_, &QPushButton::clicked, this, [phase] { phase(QStringLiteral("E2")); });
    connect(phaseGesamt_, &QPushButton::clicked, this, [phase] { phase(QStringLiteral("G")); });

    druckenKnopf_ = new QPushButton(QStringLiteral("Drucken"), schuelerPanel_);
    druckenKnopf_->setObjectName(QStringLiteral("Drucken"));
    druckenKnopf_->setToolTip(QStringLiteral("Beratungsbogen drucken"));
    connect(druckenKnopf_, &QPushButton::clicked, this, &Hauptfenster::Drucken);
    v->addWidget(druckenKnopf_);
    komprimieren_ = new QCheckBox(QStringLiteral("Datei komprimieren"), schuelerPanel_);
    komprimieren_->setObjectName(QStringLiteral("Komprimieren"));
    komprimieren_->setChecked(true);
    v->addWidget(komprimieren_);
    sendenKnopf_ =
        new QPushButton(QStringLiteral("An Beratungslehrer senden und beenden"), schuelerPanel_);
    sendenKnopf_->setObjectName(QStringLiteral("Senden"));
    sendenKnopf_->setMinimumHeight(34);
    v->addWidget(sendenKnopf_);
    connect(sendenKnopf_, &QPushButton::clicked, this, &Hauptfenster::SendenUndBeenden);
    return schuelerPanel_;
}

// --------------------------------------------------------------------- opening a file

namespace {

// An empty result means that the dialog was cancelled.
QString FrageNachDatei(QWidget* fenster) {
    return FileDialog::oeffnen(fenster, QStringLiteral("Bitte wählen Sie eine Beratungsdatei aus"),
                               QStringLiteral("WeVO-Dateien (*.wvo)"));
}

}  // namespace

// Returns true once a file with a student is open, and false when the student cancelled or the
// file could not be opened. The argument, if there is one, replaces the first file dialog.
bool Hauptfenster::Starte(const QString& ersteArgument) {
    ZeigeSteuerelemente(false);
    if (!ersteArgument.isEmpty()) {
        OeffneBeratungsdatei(ersteArgument, false);
    } else {
        const auto pfad = FrageNachDatei(this);
        if (!pfad.isEmpty()) OeffneBeratungsdatei(pfad, true);
    }
    // A file without a student holds no plan: the student is told so and may choose another.
    while (dateiGeoeffnet_ && ap_.Modul().Schuelerzeilen.Leer()) {
        MessageBox::information(
            this, QStringLiteral("Die Datei \"%1\" enthält keine Schülerin und keinen Schüler. "
                                 "Bitte wählen Sie eine andere Beratungsdatei aus.")
                      .arg(QDir::toNativeSeparators(dateiname_)));
        // Closing clears dateiGeoeffnet_, so both a cancelled dialog and a failed opening end the
        // loop with no file open, and the function then returns false.
        SchliesseDatei();
        const auto pfad = FrageNachDatei(this);
        if (pfad.isEmpty()) break;
        OeffneBeratungsdatei(pfad, true);
    }
    // The intro leaves the screen once the file is open: the choice of the own student out of
    // a collective file must not stand behind it.
    for (auto* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<Startbild*>(w)) w->hide();
    }
    angezeigt_ = true;
    if (!dateiGeoeffnet_) return false;
    // One row is the student's own file; from two rows on he has to say who he is.
    const bool sammeldatei = ap_.Modul().Schuelerzeilen.Zeilen.size() >= 2;
    if (sammeldatei) {
        // A successful choice has opened the student's own file through OeffneBeratungsdatei. On a
        // refusal the flag goes to false, so the later steps treat the window as having no file.
        dateiGeoeffnet_ = WaehleEigenenSchueler();
        if (!dateiGeoeffnet_) return false;
    }
    // Fetched after the choice, because the names below must come from the file that is now open
    // and not from the collective one.
    auto& modul = ap_.Modul();  // the student's own file when it was reduced
    const auto* s = modul.Schuelerzeilen.Leer() ? nullptr : &modul.Schueler();
    schuelerName_ = s ? q(Getrimmt(s->Name)) : QString();
    schuelerVorname_ = s ? q(Getrimmt(s->Vorname)) : QString();
    schuelerKlasse_ = s ? q(Getrimmt(s->Klasse)) : QString();
    // A reduced file keeps the caption its opening gave it.
    if (!sammeldatei) {
        setWindowTitle(QStringLiteral("%1 %2, Klasse: %3, Prüfungsordnung: %4")
                           .arg(schuelerVorname_, schuelerName_, schuelerKlasse_,
                                s ? q(Getrimmt(s->PruefOrdnung)) : QString()));
    }
    // Inside FuehreAus, so that a check that fails is shown as a message and the window still
    // starts with the file open.
    if (s) FuehreAus([this] { WaehleSchueler(); });
    // The setting is read here and written back by the destructor, so the choice lasts from one
    // run to the next.
    befehle_.SetzeAutomatischesBeratungsdatum(AbiBeratungsDatumAuto.Read(einstellungen_));
    return true;
}

bool Hauptfenster::OeffneBeratungsdatei(const QString& pfad, bool) {
    dateiname_ = pfad;
    // The undo steps belong to the plan that is about to go. They are dropped before the opening,
    // and the buttons follow at once, so none of them can be applied to the new file.
    befehle_.LeereVerlauf();
    verlauf_->ZeigeZustand();
    setWindowTitle(Produkttitel);
    ZeigeSteuerelemente(false);
    // The model must let go of the plan before ap_ replaces it, otherwise a repaint during the
    // opening could read rows that no longer exist.
    grid_->Modell()->SetzePlan(nullptr);
    try {
        OeffneMitWiederherstellung(pfad.toStdString());
    } catch (const std::exception& e) {
        MessageBox::fehler(this, q(MeldungFuer(e)));
        // The old plan has been taken off the grid by now, so after a failure the window counts as
        // having no file, whatever was open before.
        dateiGeoeffnet_ = false;
        return false;
    }
    for (const auto& hinweis : ap_.Hinweise()) {
        MessageBox::zeige(this, MessageBox::Warnung, q(hinweis));
    }
    auto& modul = ap_.Modul();
    befehle_.DateiGeoeffnet();
    loeschenKnopf_->setEnabled(LoeschenErlaubt(modul.AenderungenErlaubt));
    const auto datei = QFileInfo(pfad).fileName();
    setWindowTitle(modul.Schuelerzeilen.Leer()
                       ? QStringLiteral("%1 (%2, Datei ist leer)").arg(Produkttitel, datei)
                       : QStringLiteral("%1 (%2)").arg(Produkttitel, datei));
    // The caption also decides what the button does: SendenUndBeenden compares it with
    // BeschriftungBeenden and, if they are equal, leaves without sending. Changing the text
    // elsewhere would change that behaviour.
    const auto knopf = SendeKnopfFuer(Getrimmt(modul.Schuldaten.BeratungslehrerEMail));
    sendenKnopf_->setText(q(knopf.Beschriftung));
    komprimieren_->setVisible(knopf.KomprimierenSichtbar);
    phaseEF2_->setEnabled(ap_.EF2Waehlbar());
    dateiGeoeffnet_ = true;
    // Lets the next ZeigeSchueler take the phase from the file. It clears the flag, so a later
    // re-read of the plan, for instance after an undo, keeps the phase the student has chosen.
    phaseAusDatei_ = true;
    sendenKnopf_->setVisible(true);
    return true;
}

void Hauptfenster::WaehleSchueler() {
    // The student is loaded first, as the grid shows his rows and the check works on them. A
    // student without an ID is looked up as 0.
    ap_.WaehleSchueler(ap_.Modul().Schueler().ID.value_or(0));
    ZeigeSchueler();
    PruefeLaufbahn();
}

// The shown student's rows in the grid and the controls that belong to them.
void Hauptfenster::ZeigeSchueler() {
    auto& modul = ap_.Modul();
    // The model gets the address of the module, not a copy, so it stays tied to this plan until
    // SetzePlan is called again.
    grid_->Modell()->SetzePlan(&modul);
    grid_->PasseBreitenAn();
    // The phase a file opens with follows the plan of the student shown first; after that only
    // the phase buttons change it.
    if (phaseAusDatei_) {
        SetzePruefPhase(modul.AktuellePruefPhase.empty() ? QStringLiteral("E1")
                                                         : q(modul.AktuellePruefPhase));
        phaseAusDatei_ = false;
    }
    ZeigeSteuerelemente(true);
    // The division depends on the number of rows and on the footer's height, so it comes after the
    // plan is set and the parts are visible.
    LegeSeiteAn();
    memo_->setText(QStringLiteral(" "));
}

void Hauptfenster::SetzePruefPhase(const QString& phase) {
    aktuellePhase_ = phase;
    ap_.SetzePruefPhase(phase.toStdString());
    // Whatever is neither E1 nor E2 selects the button for the whole course, so one button is
    // always chosen and the pointer is never null.
    QPushButton* gedrueckt = phase == QLatin1String("E1")   ? phaseEF1_
                             : phase == QLatin1String("E2") ? phaseEF2_
                                                            : phaseGesamt_;
    for (auto* b : {phaseEF1_, phaseEF2_, phaseGesamt_}) {
        QFont f = b->font();
        f.setBold(b == gedrueckt);
        f.setItalic(b == gedrueckt);
        b->setFont(f);
    }
    // OeffneBeratungsdatei may have disabled the EF.2 button. If the file nevertheless opens in
    // that phase, the button is enabled, so that the current phase does not look unavailable.
    gedrueckt->setEnabled(true);
    gedrueckt->setChecked(true);
}

// The change line is emptied in both directions, because its text belongs to the previous command;
// the memo keeps its message when the parts are shown.
void Hauptfenster::ZeigeSteuerelemente(bool sichtbar) {
    gridPanel_->setVisible(sichtbar);
    fusszeile_->setVisible(sichtbar);
    meldungsPanel_->setVisible(sichtbar);
    aenderungsZeile_->clear();
    if (!sichtbar) memo_->clear();
}

// ------------------------------------------------------------------------- the check

void Hauptfenster::PruefeLaufbahn() {
    // The error is passed on after the tidying, because reporting it is the task of FuehreAus, in
    // which the check runs.
    PruefErgebnis e;
    try {
        e = befehle_.Pruefe();
    } catch (...) {
        // The memo and the focus follow also a check that failed.
        if (!gridPanel_->isHidden()) {
            memo_->clear();
            grid_->setFocus();
        }
        throw;
    }
    ZeigeErgebnis(e);
}

void Hauptfenster::ZeigeErgebnis(const PruefErgebnis& e) {
    ergebnisTitel_->setText(q(e.titel));
    std::vector<const Pruefmeldung*> b, s, i;
    for (const auto& m : e.meldungen) {
        if (m.Fehlergruppe == "B") b.push_back(&m);
        if (m.Fehlergruppe == "S") s.push_back(&m);
        if (m.Fehlergruppe == "I") i.push_back(&m);
    }
    // The stable sort keeps messages with the same Sortierung in the order in which the check
    // produced them, so the lists do not reshuffle from one check to the next.
    for (auto* liste : {&b, &s, &i}) {
        std::stable_sort(liste->begin(), liste->end(),
                         [](auto* x, auto* y) { return x->Sortierung < y->Sortierung; });
    }
    fuelleListe(belegungsMeldungen_, b);
    fuelleListe(klausurMeldungen_, s);
    fuelleListe(hinweisMeldungen_, i);
    vorschlagKnopf_->setVisible(!b.empty() || !s.empty());
    for (int k = 0; k < 6; ++k) {
        zeigeFeld(kurseFelder_[k], e.fusszeile.kurse[k]);
        zeigeFeld(stundenFelder_[k], e.fusszeile.stunden[k]);
    }
    zeigeFeld(anrechenbarFeld_, e.fusszeile.anrechenbareKurse);
    zeigeFeld(jahresstundenFeld_, e.fusszeile.jahresstunden);
    zeigeFeld(durchschnittEFeld_, e.fusszeile.durchschnittE);
    zeigeFeld(durchschnittQFeld_, e.fusszeile.durchschnittQ);
    grid_->Modell()->Aktualisiere();
    // isHidden asks whether the panel itself was hidden, not whether it is on screen, so the memo
    // is also filled while the whole window is not shown yet. The first B message goes before the
    // first S message. The focus returns to the grid, so the student can go on typing after each
    // command.
    if (!gridPanel_->isHidden()) {
        memo_->clear();
        if (!b.empty() && !b.front()->Fehlertext.empty())
            ZeigeMeldung(q(b.front()->Fehlertext));
        else if (!s.empty())
            ZeigeMeldung(q(s.front()->Fehlertext));
        grid_->setFocus();
    }
}

void Hauptfenster::ZeigeMeldung(const QString& text) {
    // Only the first line of a message goes into the memo: "A", a line break and "B" give "A" with
    // a blank after it.
    memo_->setText(text.section(QLatin1Char('\n'), 0, 0) + QLatin1Char(' '));
}

// ---------------------------------------------------------------------- grid edits

void Hauptfenster::FuehreAus(const std::function<void()>& aktion) {
    // A proposal was computed for the plan as it stands, so it is discarded before the action can
    // change that plan. An action that needs the proposal's steps has to copy them beforehand, as
    // UebernimmVorschlag does.
    VerwirfVorschlag();
    try {
        aktion();
    } catch (const std::exception& e) {
        // An action that set the wait cursor and then threw never reached its own restore. When no
        // cursor is set, the call does nothing.
        QApplication::restoreOverrideCursor();
        MessageBox::fehler(this, q(MeldungFuer(e)));
        // The failed action may have left the grid showing a choice that is not in the plan, so
        // the rows are read again.
        if (dateiGeoeffnet_) grid_->Modell()->Aktualisiere();
    }
    verlauf_->ZeigeZustand();
    // Starting the timer again postpones the save to a full pause after this action. It also runs
    // after a reported error, as the action may have changed part of the plan before it failed.
    if (dateiGeoeffnet_) speicherTimer_->start();
}

int Hauptfenster::planzeile(int row) const {
    // The grid can show fewer rows than the plan has, so a grid row has to be translated into an
    // index of the plan. The exception for a row without one is caught by FuehreAus, so this is to
    // be called inside an action.
    const int i = grid_->Modell()->Zeilenindex(row);
    if (i < 0) throw std::out_of_range("no plan row " + std::to_string(row));
    return i;
}

// The name a grid column has in the changed cells of a command ("Q1.1", "Abitur", …).
GeklickteZelle Hauptfenster::zelle(int row, int spalte) const {
    // The names must be spelled as in the changed cells, because AuchGeaendert leaves out the
    // clicked cell by comparing them. For a half-year this is the first line of the column's
    // header. A row without a plan row gives an empty key, and any other column an empty column
    // name.
    const auto* z = grid_->Modell()->Zeile(row);
    GeklickteZelle g{z ? Getrimmt(z->FachKrz) : std::string(), {}};
    if (IstKursartSpalte(spalte))
        g.spalte = grid_->Modell()
                       ->headerData(spalte, Qt::Horizontal, Qt::DisplayRole)
                       .toString()
                       .section(QLatin1Char('\n'), 0, 0)
                       .toStdString();
    else if (spalte == SpAbiturFach)
        g.spalte = "Abitur";
    else if (spalte == SpSprachenfolge)
        g.spalte = "Folge";
    else if (spalte == SpBeginnJg)
        g.spalte = "Jg";
    return g;
}

void Hauptfenster::Zeige(const Befehlsergebnis& ergebnis, std::optional<int> spalte,
                         std::optional<GeklickteZelle> geklickt) {
    // A refused command ends here with its reason, and the grid, lists and memo stay as they are.
    // The same holds, without a message, for a result that carries no check.
    if (!ergebnis.abgelehnt.empty()) {
        MessageBox::fehler(this, q(ergebnis.abgelehnt));
        return;
    }
    if (!ergebnis.pruefung) return;

    // The grid shows the rows as they are now before the selection comes back to its row;
    // otherwise the result's display refreshes it.
    if (ergebnis.planNeuGelesen)
        ZeigeSchueler();
    else if (spalte)
        grid_->Modell()->Aktualisiere();
    // The plan row has to be found again, because the command may have changed which rows the grid
    // shows. Commands given by mouse pass no column and leave the selection alone.
    if (spalte) stelleAuswahlWiederHer(*spalte);
    ZeigeErgebnis(*ergebnis.pruefung);
    // What the rules changed beside the clicked cell; undo and redo name no cells.
    aenderungsZeile_->setText(geklickt ? AuchGeaendert(ergebnis.geaendert, *geklickt) : QString());
}

void Hauptfenster::WaehleKursart(int row, int spalte) {
    FuehreAus([&] {
        // Called without a letter, the command itself picks the next course type, which is what
        // makes repeated clicks go through them. zelle is evaluated before the command's result is
        // shown, so it names the cell as it was clicked.
        Zeige(befehle_.WaehleKursart(planzeile(row), HalbjahrDerSpalte(spalte)), std::nullopt,
              zelle(row, spalte));
    });
}

void Hauptfenster::WaehleAbiturfach(int row) {
    FuehreAus([&] {
        Zeige(befehle_.WaehleAbiturfach(planzeile(row)), std::nullopt, zelle(row, SpAbiturFach));
    });
}

void Hauptfenster::EntferneFachbelegung(int row) {
    FuehreAus([&] {
        // The index is determined once and used for both the question and the command, so the
        // subject named to the student is the one that is emptied.
        const int i = planzeile(row);
        const auto fachBez = q(Getrimmt(ap_.Modul().Planzeilen.Zeilen.at(i).FachBez));
        if (!MessageBox::frage(this,
                               QStringLiteral("Kursbelegungen für \"%1\" entfernen?").arg(fachBez)))
            return;
        // The empty cell matches none of the changes, so the line under the grid names all the
        // cells that were emptied.
        Zeige(befehle_.EntferneFachbelegung(i), SpReset, GeklickteZelle{});
    });
}

namespace {

// The letter a key gives for a cell: the course type's letter, a digit, a blank for Delete and
// Backspace; none for any other key.
std::optional<char> eingabeZeichen(const QKeyEvent* e) {
    // The blank is the sign for "no entry" in the lists of offered values as well, so an erasing
    // key can be treated like any other input.
    if (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) return ' ';
    const auto text = e->text();
    if (text.size() != 1 || !text.front().isLetterOrNumber()) return std::nullopt;
    // Small letters count as capitals, so "m" sets M. A character outside Latin-1 becomes 0, which
    // is no letter of a course type.
    return static_cast<char>(text.front().toUpper().toLatin1());
}

// The entries a cell offers, as the student reads them: "M, S, LK, leer".
QString angeboteneNamen(const std::string& angeboten) {
    QStringList namen;
    for (char c : angeboten) {
        namen << (c == ' ' ? QStringLiteral("leer") : q(KursartAusZeichen(c)));
    }
    return namen.join(QStringLiteral(", "));
}

}  // namespace

// The keyboard plans the whole course: in a course-type cell the letter of an offered course
// type sets it, Space goes on to the next one as a right click does, Delete and Backspace empty
// an unlocked cell; in the Abitur cell the digits 1 … 4 and 0 (none); the language cells open
// their lists (PlanGrid) and are emptied by Delete; Space in the reset column removes the row's
// courses after asking. Another key changes nothing.
bool Hauptfenster::TasteImGrid(QKeyEvent* e) {
    // Keys that move through the grid are left to it, and this comes before the test for an open
    // file, so moving works in any case.
    switch (e->key()) {
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
            return false;
        default:
            break;
    }
    // Keys together with Ctrl or Alt are swallowed, so they cannot enter a course type by
    // accident. Shift is let through, since a capital letter is valid input.
    if (!dateiGeoeffnet_ || (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) return true;
    const auto index = grid_->currentIndex();
    if (!index.isValid()) return true;
    const int row = index.row(), spalte = index.column();
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        // Enter goes one row down in the same column and stays in the last row: with ten rows, row
        // 9 gives min(10, 9) = 9.
        grid_->setCurrentIndex(
            grid_->model()->index(std::min(row + 1, grid_->model()->rowCount() - 1), spalte));
        return true;
    }
    const bool leertaste = e->key() == Qt::Key_Space;
    if (spalte == SpReset) {
        if (leertaste) EntferneFachbelegung(row);
        return true;
    }
    if (spalte == SpSprachenfolge || spalte == SpBeginnJg) {
        // eingabeZeichen gives a blank only for Delete and Backspace; the space bar yields no
        // character there and so never erases a language entry.
        if (eingabeZeichen(e) == ' ' && befehle_.TastenErlaubt()) LoescheSprachzelle(row, spalte);
        return true;
    }
    if (leertaste) {
        // The space bar takes the same way as the mouse, through the signal connected in
        // baueSeite, so both go on to the next value by the same command.
        emit grid_->Kursartklick(index);
        return true;
    }
    const auto zeichen = eingabeZeichen(e);
    if (zeichen && IstKursartSpalte(spalte)) TippeKursart(row, spalte, *zeichen);
    // The offered values write "none" as a blank, so the digit 0 is translated into it. Delete
    // arrives here as a blank already and has the same effect.
    if (zeichen && spalte == SpAbiturFach) TippeAbiturfach(row, *zeichen == '0' ? ' ' : *zeichen);
    return true;
}

void Hauptfenster::TippeKursart(int row, int spalte, char zeichen) {
    FuehreAus([&] {
        const int i = planzeile(row);
        const auto halbjahr = HalbjahrDerSpalte(spalte);
        if (zeichen == ' ') {
            // Deleting depends on whether the cell may be changed, not on whether a blank is among
            // the offered values. In a locked cell nothing happens and no message appears.
            if (befehle_.KursartAenderbar(i, halbjahr))
                Zeige(befehle_.LeereKursart(i, halbjahr), spalte, zelle(row, spalte));
            return;
        }
        const auto angeboten = befehle_.AngeboteneKursarten(i, halbjahr);
        // The letter is tested before the command runs, so a wrong key gives a line in the memo
        // instead of an error box, and the plan stays untouched.
        if (angeboten.find(zeichen) == std::string::npos) {
            ZeigeNichtAngeboten(row, spalte, angeboten);
            return;
        }
        // The column is passed on, so the selection returns to this cell even if the rows have
        // moved, and the next key goes to the same subject.
        Zeige(befehle_.WaehleKursart(i, halbjahr, zeichen), spalte, zelle(row, spalte));
    });
}

void Hauptfenster::TippeAbiturfach(int row, char zeichen) {
    FuehreAus([&] {
        const int i = planzeile(row);
        const auto angeboten = befehle_.AngeboteneAbiturfaecher(i);
        // Unlike in a course-type cell, the blank needs to be among the offered values here, so an
        // Abitur subject can be removed only where "none" is offered.
        if (angeboten.find(zeichen) == std::string::npos) {
            ZeigeNichtAngeboten(row, SpAbiturFach, angeboten);
            return;
        }
        Zeige(befehle_.WaehleAbiturfach(i, zeichen), SpAbiturFach, zelle(row, SpAbiturFach));
    });
}

// A key the cell does not take: the memo line says what it offers.
void Hauptfenster::ZeigeNichtAngeboten(int row, int spalte, const std::string& angeboten) {
    // The accessible name is a list separated by commas, of which the first two parts are kept:
    // "a, b, c" becomes "a, b".
    const auto name =
        grid_->Modell()->ZugaenglicherName(row, spalte).section(QStringLiteral(", "), 0, 1);
    memo_->setText(
        angeboten.empty()
            ? QStringLiteral("%1: Dieses Feld ist gesperrt.").arg(name)
            : QStringLiteral("%1: Wählbar ist hier %2.").arg(name, angeboteneNamen(angeboten)));
}

// Delete in a language cell is the choice "kein Eintrag": it asks as the list does when it
// would take courses.
void Hauptfenster::LoescheSprachzelle(int row, int spalte) {
    // Starts as false, so it stays false when planzeile throws and nothing is deleted. The choice
    // itself is made after the action has ended, because Sprachwahl opens an action of its own and
    // the two should not be nested.
    bool aenderbar = false;
    FuehreAus([&] {
        aenderbar = spalte == SpSprachenfolge
                        ? befehle_.SprachenfolgeAenderbar(planzeile(row))
                        : bool(grid_->model()->index(row, spalte).flags() & Qt::ItemIsEditable);
    });
    if (aenderbar) Sprachwahl(row, spalte, QString());
}

// A choice that takes courses the student did not click asks first, naming them.
void Hauptfenster::Sprachwahl(int row, int spalte, const QString& krz) {
    FuehreAus([&] {
        const int i = planzeile(row);
        const auto wert = krz.toStdString();
        const auto art = spalte == SpSprachenfolge ? Planbefehle::Sprachspalte::Folge
                                                   : Planbefehle::Sprachspalte::Beginn;
        // The consequences are determined before the command runs, so the student can still
        // refuse. The question appears only if an occupied half-year or Abitur cell would become
        // empty; other changes are named afterwards in the line under the grid.
        const auto weg = EntfernteBelegungen(befehle_.FolgenDerSprachwahl(i, art, wert));
        if (!weg.isEmpty() &&
            !MessageBox::frage(this, QStringLiteral("Mit dieser Wahl werden auch diese "
                                                    "Belegungen entfernt:\n%1\n\nTrotzdem "
                                                    "ändern?")
                                         .arg(weg))) {
            // After a No the plan is unchanged, but the cell may still show the new choice, so the
            // grid is told to read the plan again.
            grid_->Modell()->Aktualisiere();
            return;
        }
        Zeige(spalte == SpSprachenfolge ? befehle_.WaehleSprachenfolge(i, wert)
                                        : befehle_.WaehleBeginnJahrgang(i, wert),
              spalte, zelle(row, spalte));
    });
}

// The current plan row of the plan module shown again in the grid, in the given column.
void Hauptfenster::stelleAuswahlWiederHer(int spalte) {
    // A negative row means that the grid does not show the current plan row, and the selection is
    // then left alone. The column is -1 when no cell was selected before the command; it is raised
    // to 0, so that a valid cell results.
    const int row = grid_->Modell()->ZeileZuIndex(ap_.Modul().Planzeilen.Position);
    if (row >= 0) grid_->setCurrentIndex(grid_->model()->index(row, std::max(0, spalte)));
}

void Hauptfenster::Rueckgaengig() {
    // No column and no clicked cell are passed, so the selection is not moved from here and the
    // change line is emptied.
    FuehreAus([&] { Zeige(befehle_.Rueckgaengig()); });
}

void Hauptfenster::Wiederholen() {
    FuehreAus([&] { Zeige(befehle_.Wiederholen()); });
}

// ----------------------------------------------------------------------- the proposal

void Hauptfenster::SchlageVor() {
    if (!dateiGeoeffnet_) return;
    // FuehreAus has discarded an earlier proposal before this runs, so vorschlagsSchritte_ is
    // empty when the new steps are appended to it.
    FuehreAus([&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const auto v = SucheVorschlag(ap_, befehle_, ap_.AktuellePhase());
        QApplication::restoreOverrideCursor();
        // The cells that differ between the current rows and the proposed plan are marked in the
        // grid and listed in the panel. The steps are just kept here; UebernimmVorschlag carries
        // them out if the student agrees.
        const auto zellen = GeaenderteZellen(ap_.Modul().Planzeilen.Zeilen, v.plan);
        for (const auto& s : v.schritte) vorschlagsSchritte_.push_back(s.schritt);
        grid_->Modell()->SetzeVorschlag(zellen);
        vorschlag_->Zeige(v, zellen);
        vorschlag_->show();
        zeigeErsteVorgeschlageneZelle();
    });
}

// The grid scrolls to the first cell the proposal changes.
void Hauptfenster::zeigeErsteVorgeschlageneZelle() {
    const auto* m = grid_->model();
    // The search goes row by row from left to right and stops at the first marked cell. Without a
    // marked cell the grid does not scroll.
    for (int r = 0; r < m->rowCount(); ++r) {
        for (int s = 0; s < m->columnCount(); ++s) {
            const auto i = m->index(r, s);
            if (!i.data(RolleVorgeschlagen).toBool()) continue;
            grid_->scrollTo(i);
            return;
        }
    }
}

void Hauptfenster::UebernimmVorschlag() {
    // A copy is needed: FuehreAus calls VerwirfVorschlag first, which empties the member before
    // the action runs. The steps are handed over together, under one label, instead of one command
    // at a time.
    const auto schritte = vorschlagsSchritte_;
    if (schritte.empty()) return;
    FuehreAus(
        [&] { Zeige(FuehreSchritteAlsEinenAus(befehle_, ap_, "Vorschlag übernommen", schritte)); });
}

void Hauptfenster::VerwirfVorschlag() {
    vorschlagsSchritte_.clear();
    if (vorschlag_) vorschlag_->hide();
    // This runs before each action, so the model is touched only if it really shows a proposal.
    // The null tests allow the call while the page is not complete.
    if (grid_ && grid_->Modell()->ZeigtVorschlag()) grid_->Modell()->SetzeVorschlag({});
}

// ---------------------------------------------------------- writing up and resetting

bool Hauptfenster::FrageHochschreibBereich() {
    HochschreibBereichDialog dialog(this);
    // A dialog is a window of its own and takes no font from its parent: it gets the scaled one.
    dialog.setFont(font());
    dialog.Punkte()->hide();
    // The dialog opens with the range chosen last, and the member is overwritten only after it was
    // accepted, so a cancelled dialog leaves the former range in place.
    dialog.SetzeBereich(hochschreibBereichGewaehlt_);
    if (dialog.exec() != QDialog::Accepted) return false;
    hochschreibBereichGewaehlt_ = dialog.Bereich();
    return true;
}

void Hauptfenster::Hochschreiben() {
    if (!dateiGeoeffnet_) return;
    const int eintrag = hochschreibBereich_->currentIndex();
    // The range is asked for before the action begins, so cancelling leaves the plan, a displayed
    // proposal and the save timer as they were.
    if (eintrag == 2 && !FrageHochschreibBereich()) return;
    // Noted before the command, because reading the plan again can take the selection away.
    // Without a selected cell this is -1, which stelleAuswahlWiederHer turns into column 0.
    const int spalte = grid_->currentIndex().column();
    FuehreAus([&] {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The range is always passed along, together with the index of the entry that tells which
        // kind of writing up was chosen.
        const auto ergebnis = befehle_.Hochschreiben(eintrag, hochschreibBereichGewaehlt_);
        QApplication::restoreOverrideCursor();
        // No single cell was clicked, so every changed cell counts as worth naming in the line
        // under the grid.
        Zeige(ergebnis, spalte, GeklickteZelle{});
    });
}

void Hauptfenster::Zuruecksetzen() {
    if (!dateiGeoeffnet_) return;
    const bool abEF1 = loeschBereich_->currentIndex() == 0;
    const auto frage =
        abEF1 ? QStringLiteral("Wirklich alle Belegungen von EF.1 bis Q2.2 zurücksetzen?")
              : QStringLiteral("Wirklich alle Belegungen von Q1.1 bis Q2.2 zurücksetzen?");
    // Asked outside the action, so a No changes nothing at all, not even a displayed proposal.
    if (!MessageBox::frage(this, frage)) return;
    const int spalte = grid_->currentIndex().column();
    FuehreAus([&] { Zeige(befehle_.Zuruecksetzen(abEF1), spalte, GeklickteZelle{}); });
}

// -------------------------------------------------------------------------- layout

void Hauptfenster::AendereSchrift(int schritt) {
    // Size is changed in steps of one pixel. Downwards it ends at 6 points, upwards at the height
    // measured at the start: with a base of 16, A+ does nothing at 16, and after A- has led to 15
    // it goes back to 16 once.
    QFont f = grid_->font();
    const int pixel = QFontInfo(f).pixelSize();
    const double punkte = QFontInfo(f).pointSizeF();
    if (schritt < 0 && punkte <= 6) return;
    if (schritt > 0 && pixel >= schriftBasisHoehe_) return;
    f.setPixelSize(pixel + schritt);
    grid_->SetzeSchrift(f);
    QFont c = nurBelegte_->font();
    c.setPixelSize(pixel + schritt);
    nurBelegte_->setFont(c);
    // Another font changes the widths of the columns and the heights of the rows, so both the
    // footer's fields and the division of the page are computed again.
    spaltenGemessen_.fill(false);
    LegeFusszeilenfelderAn();
    LegeSeiteAn();
}

void Hauptfenster::LegeSeiteAn() {
    if (!dateiGeoeffnet_) return;
    const int seite = gridSplitter_->height();
    const int splitter = gridSplitter_->handleWidth();
    // The footer's own need goes before the fixed minimum: with wrapped text or a large font its
    // size hint exceeds 90, and the larger value counts.
    const int fusszeileMin = std::max(FusszeileMin, fusszeile_->sizeHint().height());
    // The third argument expresses the current row height as a percentage. The divisor is 18 * 12
    // / 10 = 21 in integer arithmetic, so rows of 21 pixels give 120 and rows of 24 pixels give
    // 120 * 24 / 21 = 137.
    const int fusszeile =
        Fusszeilenhoehe(grid_->model()->rowCount(), Titelzeilen,
                        120 * grid_->verticalHeader()->defaultSectionSize() / (18 * 12 / 10),
                        skalierung_.ScalePercent(), seite, splitter, fusszeileMin, GridMin);
    // The handle takes part of the height too: with 800 pixels in all, a handle of 5 and a footer
    // of 200, the grid gets 595.
    gridSplitter_->setSizes({seite - fusszeile - splitter, fusszeile});
    LegeMeldungsteileAn();
}

void Hauptfenster::LegeMeldungsteileAn() {
    const int gesamt = meldungsSplitter_->height();
    // The lower part gets half the height but at least 100. With 600 pixels and a handle of 5 the
    // first list has 295 and the lower part 300, which its two lists share as 150 and 150.
    const int unten = std::max(ListenMin, gesamt / 2);
    meldungsSplitter_->setSizes({gesamt - unten - meldungsSplitter_->handleWidth(), unten});
    listenSplitter_->setSizes({unten - unten / 2, unten / 2});
}

void Hauptfenster::LegeFusszeilenfelderAn() {
    // The fields are aligned with the grid's columns, so there is nothing to place until both
    // exist.
    if (!grid_ || !fusszeilenfelder_) return;
    const auto* kopf = grid_->horizontalHeader();
    // Grid and fields lie in different parts of the splitter. A column's position is therefore
    // first converted to the window's coordinates and from there to those of the field area, which
    // also takes a horizontal scroll position into account.
    const auto links = [&](int spalte) {
        const QPoint p =
            grid_->viewport()->mapTo(this, QPoint(kopf->sectionViewportPosition(spalte), 0));
        return fusszeilenfelder_->mapFrom(this, p).x();
    };
    const int zeile = 26, feldHoehe = 22;
    // SpEF1 + k relies on the six half-year columns following each other without a gap. Each field
    // leaves one pixel free on both sides: a column at 200 with a width of 50 gives x = 201 and w
    // = 48, thus the pixels 201 to 248.
    for (int k = 0; k < 6; ++k) {
        const int x = links(SpEF1 + k) + 1;
        const int w = kopf->sectionSize(SpEF1 + k) - 2;
        stundenFelder_[k]->setGeometry(x, 0, w, feldHoehe);
        kurseFelder_[k]->setGeometry(x, zeile, w, feldHoehe);
        spaltenGemessen_[k] = true;
    }
    const int x1 = links(SpEF1) + 1;
    const QFontMetrics fm(durchschnittText_->font());
    // All three labels start where "Durchschnitt" needs to start in order to end just before the
    // first column, so they share one left edge.
    const int lx = x1 - fm.horizontalAdvance(durchschnittText_->text()) - 5 - 4;
    stundenText_->setGeometry(lx, 0, x1 - lx, feldHoehe);
    kurseText_->setGeometry(lx, zeile, x1 - lx, feldHoehe);
    durchschnittText_->setGeometry(lx, 2 * zeile, x1 - lx, feldHoehe);
    // The average of the first phase spans two columns. With EF.1 at 200 and EF.2 at 250, each 50
    // wide, the width is 250 + 50 - 1 - 201 = 98, so the field ends at 298, flush with the EF.2
    // field above it.
    durchschnittEFeld_->setGeometry(x1, 2 * zeile, links(SpEF2) + kopf->sectionSize(SpEF2) - 1 - x1,
                                    feldHoehe);
    const int xq = links(SpQ11) + 1;
    // The right edge of a QRect is its last pixel, x + width - 1, hence the + 1: from xq = 301 to
    // a right edge of 498 the width is 198.
    durchschnittQFeld_->setGeometry(xq, 2 * zeile, stundenFelder_[5]->geometry().right() - xq + 1,
                                    feldHoehe);
    const int xa = links(SpAbiturFach) + 1;
    const int wa = kopf->sectionSize(SpAbiturFach) - 2;
    const int xr = links(SpReset) + 1;
    // An info button is never wider than it is high, so it stays a small square in a wide column
    // and shrinks with a narrow one.
    const int wr = std::min(feldHoehe, kopf->sectionSize(SpReset) - 2);
    jahresstundenFeld_->setGeometry(xa, 0, wa, feldHoehe);
    anrechenbarFeld_->setGeometry(xa, zeile, wa, feldHoehe);
    jahresstundenInfo_->setGeometry(xr, 0, wr, feldHoehe);
    anrechenbarInfo_->setGeometry(xr, zeile, wr, feldHoehe);
}

void Hauptfenster::resizeEvent(QResizeEvent* event) {
    // The width of the message panel is set first, because it decides how much is left for the
    // grid, whose columns the footer then follows. A window 1200 wide gives 300; 1000 would give
    // 250 and is raised to 264, and 1400 would give 350 and is cut to 330.
    meldungsPanel_->setFixedWidth(std::clamp(width() / 4, MeldungsbreiteMin, MeldungsbreiteMax));
    QMainWindow::resizeEvent(event);
    LegeSeiteAn();
    LegeFusszeilenfelderAn();
}

void Hauptfenster::showEvent(QShowEvent* event) {
    // Sizes computed while the window was hidden may not be final, so page and footer are laid out
    // once more when it appears. Without an open file LegeSeiteAn returns at once.
    QMainWindow::showEvent(event);
    LegeSeiteAn();
    LegeFusszeilenfelderAn();
}

}  // namespace wevo::gui
