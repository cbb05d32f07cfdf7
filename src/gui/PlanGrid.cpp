/*
 * Shows the visible subject rows of a PlanModul as a table with language, half-year, Abitur and
 * reset columns. PlanModell maps table rows to the module's rows and answers roles with texts,
 * colours, locks and a proposed change; PlanDelegate paints the cells from these roles, PlanKopf
 * the grouped titles from the column table. Edits are not stored here: clicks and chosen list
 * entries leave as signals, and Aktualisiere takes over what the module holds afterwards. Column
 * widths depend on the row texts, so PasseBreitenAn belongs after a change of rows.
 */
#include "gui/PlanGrid.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolButton>
#include <QToolTip>
#include <stdexcept>

namespace wevo::gui {

namespace {

// The table below is indexed by grid column, so its order must match the Sp constants.
// Neighbouring columns with the same group text share one group title; an empty text means no
// group.
struct SpaltenInfo {
    int zeichen;
    const char* titel;
    const char* gruppe;
    const char* sprechtext;  // the column in a cell's accessible name
};

// Width in characters, title ("~" breaks the line), group title and spoken name of every
// column.
constexpr SpaltenInfo spalten[AnzahlSpalten] = {
    {20, "Fach", "Fach", "Fach"},
    {10, "Kürzel", "Fach", "Kürzel"},
    {4, "Spr.-~Folge", "Fremdspr.", "Sprachenfolge"},
    {4, "ab Jg.", "Fremdspr.", "ab Jahrgang"},
    {6, "EF.1~(M,S)", "Einführungsphase", "EF.1"},
    {6, "EF.2~(M,S)", "Einführungsphase", "EF.2"},
    {6, "Q1.1~(M,S,LK)", "Qualifikationsphase", "Q1.1"},
    {6, "Q1.2~(M,S,LK)", "Qualifikationsphase", "Q1.2"},
    {6, "Q2.1~(M,S,LK)", "Qualifikationsphase", "Q2.1"},
    {6, "Q2.2~(M,S,LK)", "Qualifikationsphase", "Q2.2"},
    {5, "Abitur-~fach", "", "Abiturfach"},
    {2, " ", "", ""},
};

QString titel(int spalte) {
    return QString::fromUtf8(spalten[spalte].titel).replace(QLatin1Char('~'), QLatin1Char('\n'));
}

QColor rgb(const RgbFarbe& f) {
    return QColor(f.Rot, f.Gruen, f.Blau);
}

const QColor grau(128, 128, 128);
const QColor silber(192, 192, 192);
const QColor gelb(255, 255, 0);
// a proposed change: a lilac no row colour and no state of a cell has
const QColor vorschlagsfarbe(204, 153, 255);

// The grid column of a cell as Zellaenderung names it; -1 for none.
int spalteDerZelle(const std::string& spalte) {
    // The position counts from 0, so the first half-year lands on SpEF1 and the third two columns
    // further. A name matching nothing gives -1, which no painted cell ever asks for.
    if (const auto h = HalbjahrAusAnzeigename(spalte))
        return SpEF1 + static_cast<int>(Position(*h));
    if (spalte == "Abitur") return SpAbiturFach;
    if (spalte == "Folge") return SpSprachenfolge;
    if (spalte == "Jg") return SpBeginnJg;
    return -1;
}

}  // namespace

// Null for the subject, key, language and reset columns, so callers must test the result. The
// locks of the language columns are kept in the Zellzeile itself, not in a Zellzustand.
const Zellzustand* ZustandDerSpalte(const Zellzeile& zellen, int spalte) {
    if (IstKursartSpalte(spalte)) return &zellen.Zelle(HalbjahrDerSpalte(spalte));
    return spalte == SpAbiturFach ? &zellen.Abitur : nullptr;
}

// HalbjahrNummer counts from 1, hence the + 1: SpEF1 gives number 1 and SpEF1 + 5 gives number 6.
// A column outside the half-years throws, so callers test IstKursartSpalte first.
Halbjahr HalbjahrDerSpalte(int spalte) {
    if (!IstKursartSpalte(spalte)) throw std::out_of_range("no course-type column");
    return HalbjahrNummer(spalte - SpEF1 + 1).value();
}

// Header and cells both ask here whether a column has the thick black line at its right edge, so
// the line runs unbroken from the titles down through the rows.
bool EndetBlock(int spalte) {
    return spalte == SpFachKrz || spalte == SpBeginnJg || spalte == SpEF2 || spalte == SpQ22 ||
           spalte == SpAbiturFach;
}

// ------------------------------------------------------------------------------ model

PlanModell::PlanModell(QObject* parent) : QAbstractTableModel(parent) {}

// Only the pointer is kept and it is read on each later query, so the module must stay alive until
// another one or null is set. Null leaves the table without rows.
void PlanModell::SetzePlan(PlanModul* modul) {
    modul_ = modul;
    Aktualisiere();
}

// Collects the indices of the visible rows. If the same rows are still shown, only dataChanged is
// sent, which keeps the current cell and the selection; a reset would drop both. The test for an
// empty list avoids building an index for row -1.
void PlanModell::Aktualisiere() {
    std::vector<int> neu;
    if (modul_) {
        const auto& rows = modul_->Planzeilen.Zeilen;
        for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
            if (modul_->ZeileSichtbar(rows[i])) neu.push_back(i);
        }
    }
    if (neu == zeilen_ && !zeilen_.empty()) {
        emit dataChanged(index(0, 0), index(rowCount() - 1, AnzahlSpalten - 1));
        return;
    }
    beginResetModel();
    zeilen_ = std::move(neu);
    endResetModel();
}

// Replaces the whole proposal; an empty list removes it. The key is the subject key with the grid
// column, and a second change for the same cell overwrites the first. The lookup trims the row's
// subject key, so fachKrz has to arrive trimmed to be found.
void PlanModell::SetzeVorschlag(const std::vector<Zellaenderung>& zellen) {
    vorschlag_.clear();
    for (const auto& a : zellen) vorschlag_[{a.fachKrz, spalteDerZelle(a.spalte)}] = a;
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, AnzahlSpalten - 1));
}

// The pointer leads into vorschlag_ and is valid only until the next SetzeVorschlag.
const Zellaenderung* PlanModell::vorgeschlagen(int row, int spalte) const {
    if (vorschlag_.empty()) return nullptr;
    const auto* z = Zeile(row);
    if (!z) return nullptr;
    const auto p = vorschlag_.find({Getrimmt(z->FachKrz), spalte});
    return p == vorschlag_.end() ? nullptr : &p->second;
}

// Turns an index into the module's rows into a table row, the reverse of Zeilenindex. With rows 0,
// 2 and 5 visible, index 5 gives row 2 and the hidden index 3 gives -1.
int PlanModell::ZeileZuIndex(int zeilenindex) const {
    for (int r = 0; r < static_cast<int>(zeilen_.size()); ++r) {
        if (zeilen_[r] == zeilenindex) return r;
    }
    return -1;
}

const SchuelerFachZeile* PlanModell::Zeile(int row) const {
    const int i = Zeilenindex(row);
    return i < 0 ? nullptr : &modul_->Planzeilen.Zeilen[i];
}

// The cell states are a table of their own and are found by subject key, not by row number. Null
// when there is no entry for the subject; such a row is painted white and cannot be edited.
const Zellzeile* PlanModell::Zellen(int row) const {
    const auto* z = Zeile(row);
    if (!z) return nullptr;
    auto& tabelle = modul_->Partner.Zellen;
    const int i = tabelle.SucheZeile(z->FachKrz.value_or(""));
    return i < 0 ? nullptr : &tabelle.Zeilen()[i];
}

int PlanModell::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(zeilen_.size());
}

int PlanModell::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : AnzahlSpalten;
}

QVariant PlanModell::text(const SchuelerFachZeile& z, int spalte) const {
    const auto t = [](const Text& v) { return QString::fromStdString(Getrimmt(v)); };
    switch (spalte) {
        case SpFachBez:
            return t(z.FachBez);
        case SpFachKrz:
            return t(z.FachKrz);
        case SpSprachenfolge:
            return t(z.Sprachenfolge);
        case SpBeginnJg:
            return QString::fromStdString(modul_->BeginnJahrgangText(z));
        case SpAbiturFach:
            return z.AbiturFach ? QString::number(*z.AbiturFach) : QString();
        case SpReset:
            return QString();
        // The remaining columns are the half-years, whose member pointers stand in KursartFelder
        // in column order: SpEF1 reads entry 0, SpEF1 + 2 reads entry 2.
        default:
            return t(z.*KursartFelder[spalte - SpEF1]);
    }
}

QVariant PlanModell::hintergrund(int row, int spalte) const {
    const auto* zellen = Zellen(row);
    if (!zellen) return QColor(Qt::white);
    const QColor zeilenfarbe = rgb(zellen->Zeilenfarbe);
    if (IstKursartSpalte(spalte)) {
        const auto& c = zellen->Zelle(HalbjahrDerSpalte(spalte));
        // The lock is tested before the profile, so a locked cell is grey even when it belongs to
        // the profile.
        if (c.Gesperrt) return grau;
        if (c.ImProfil) return gelb;
        return zeilenfarbe;
    }
    if (spalte == SpSprachenfolge || spalte == SpBeginnJg) {
        // Both language cells of a subject that is no language are dark grey; silver marks a
        // language whose cell is locked.
        if (!zellen->IstSprache) return grau;
        const bool gesperrt =
            spalte == SpSprachenfolge ? zellen->SprachenfolgeGesperrt : zellen->BeginnGesperrt;
        return gesperrt ? silber : zeilenfarbe;
    }
    if (spalte == SpAbiturFach) return zellen->Abitur.Gesperrt ? grau : zeilenfarbe;
    return zeilenfarbe;
}

// What a screen reader says for a cell: subject, column, content ("Deutsch, Q1.1, LK").
QString PlanModell::ZugaenglicherName(int row, int spalte) const {
    const auto* z = Zeile(row);
    if (!z) return {};
    const auto fach = QString::fromStdString(Getrimmt(z->FachBez));
    if (spalte == SpReset) return fach + QStringLiteral(", Kursbelegungen entfernen");
    if (spalte == SpFachBez) return fach;
    // This is the value the plan holds now, not the proposed one. The proposal is appended at the
    // end, so both are heard, as in "Deutsch, Q1.1, leer, Vorschlag: M".
    const auto inhalt = text(*z, spalte).toString();
    QString name = fach + QStringLiteral(", ") + QString::fromUtf8(spalten[spalte].sprechtext) +
                   QStringLiteral(", ") + (inhalt.isEmpty() ? QStringLiteral("leer") : inhalt);
    const auto* zellen = Zellen(row);
    const auto* zelle = zellen ? ZustandDerSpalte(*zellen, spalte) : nullptr;
    if (zelle && zelle->Gesperrt) name += QStringLiteral(", gesperrt");
    if (const auto* v = vorgeschlagen(row, spalte))
        name += QStringLiteral(", Vorschlag: ") +
                (IstLeer(v->zu) ? QStringLiteral("leer") : QString::fromStdString(Getrimmt(v->zu)));
    return name;
}

QVariant PlanModell::data(const QModelIndex& index, int role) const {
    const auto* z = Zeile(index.row());
    if (!z) return {};
    const int spalte = index.column();
    // Called only by the roles that need the state, since each call searches the state table by
    // subject key.
    const auto zelle = [&]() -> const Zellzustand* {
        const auto* zellen = Zellen(index.row());
        return zellen ? ZustandDerSpalte(*zellen, spalte) : nullptr;
    };
    const auto* vorschlag = vorgeschlagen(index.row(), spalte);
    // a cell of the proposal shows the value it would take, the language cells keep their
    // lists' texts
    if (vorschlag && (IstKursartSpalte(spalte) || spalte == SpAbiturFach)) {
        const auto zu = QString::fromStdString(Getrimmt(vorschlag->zu));
        // Only the shown text is replaced here; the other roles go on to the switch. A proposal
        // that clears the cell shows it empty.
        if (role == Qt::DisplayRole) return zu;
    }
    switch (role) {
        case Qt::DisplayRole:
            return text(*z, spalte);
        case Qt::BackgroundRole:
            return vorschlag ? vorschlagsfarbe : hintergrund(index.row(), spalte);
        case RolleVorgeschlagen:
            return vorschlag != nullptr;
        case Qt::ForegroundRole: {
            // Black comes first because the proposal colour replaces the grey background on which
            // a locked cell's white text is readable.
            if (vorschlag) return QColor(Qt::black);
            const auto* c = zelle();
            if (IstKursartSpalte(spalte) && c && c->Gesperrt) return QColor(Qt::white);
            if (IstKursartSpalte(spalte) && c && !c->ImProfil && c->Konflikt)
                return QColor(Qt::red);
            return {};
        }
        case Qt::FontRole: {
            const auto* c = zelle();
            // The same conditions as for the red text, so a conflict is both red and bold. A cell
            // that is locked or in the profile shows no conflict.
            const bool konflikt =
                IstKursartSpalte(spalte) && c && !c->Gesperrt && !c->ImProfil && c->Konflikt;
            if (vorschlag || konflikt) {
                QFont f;
                f.setBold(true);
                return f;
            }
            // The delegate only tests whether a font comes back at all, so a plain cell must
            // return an invalid value and not a normal font.
            return {};
        }
        case Qt::TextAlignmentRole:
            return spalte <= SpFachKrz ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                       : int(Qt::AlignCenter);
        case RolleHatPunkte: {
            const auto* c = zelle();
            // The Abitur column has a state too but gets no points mark; columns without a state
            // give false through the null test.
            return c && spalte != SpAbiturFach && c->HatPunkte;
        }
        case RollePunkteGesperrt: {
            const auto* c = zelle();
            return c && c->PunkteGesperrt;
        }
        case Qt::ToolTipRole:
            if (vorschlag)
                return QStringLiteral("Vorschlag: %1 → %2")
                    .arg(IstLeer(vorschlag->von) ? QStringLiteral("leer")
                                                 : QString::fromStdString(Getrimmt(vorschlag->von)),
                         IstLeer(vorschlag->zu) ? QStringLiteral("leer")
                                                : QString::fromStdString(Getrimmt(vorschlag->zu)));
            if (spalte == SpFachBez) return text(*z, spalte);
            return spalte == SpReset ? QStringLiteral("Kursbelegungen entfernen") : QVariant();
        case Qt::AccessibleTextRole:
            return ZugaenglicherName(index.row(), spalte);
        default:
            return {};
    }
}

QVariant PlanModell::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Vertical) return QString();
    return titel(section);
}

// A language cell is editable only when the subject has cell states, Sprachfolgemodus is 0 and
// that cell is not locked. The click and key handling, as well as setData, rely on this flag.
Qt::ItemFlags PlanModell::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    auto f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const auto* zellen = Zellen(index.row());
    if (!zellen || modul_->Sprachfolgemodus != 0) return f;
    if ((index.column() == SpSprachenfolge && !zellen->SprachenfolgeGesperrt) ||
        (index.column() == SpBeginnJg && !zellen->BeginnGesperrt))
        f |= Qt::ItemIsEditable;
    return f;
}

// Stores nothing and sends no dataChanged: the choice goes out as Sprachwahl, and the cell shows a
// new value only once the module has it. The return value true means the request was passed on,
// not that it was carried out.
bool PlanModell::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable)) return false;
    emit Sprachwahl(index.row(), index.column(), value.toString());
    return true;
}

// ----------------------------------------------------------------------------- header

PlanKopf::PlanKopf(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
    setSectionsClickable(false);
    // The user cannot drag the columns; widths change only through setColumnWidth, which the fixed
    // mode still allows.
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false);
}

QString PlanKopf::Gruppentitel(int spalte) {
    return QString::fromUtf8(spalten[spalte].gruppe);
}

QSize PlanKopf::sizeHint() const {
    auto s = QHeaderView::sizeHint();
    // Room for four text lines and 12 pixels, as the group title stands above titles of up to two
    // or more wrapped lines. A font height of 15 gives 72 pixels.
    s.setHeight(fontMetrics().height() * 4 + 12);
    return s;
}

void PlanKopf::paintSection(QPainter* p, const QRect& rect, int spalte) const {
    p->save();
    // Each section draws the title of its whole group, and the clip keeps the part that lies over
    // this section. Side by side, the sections make up one centred title.
    p->setClipRect(rect);
    const QColor titelfarbe(236, 236, 236);
    p->fillRect(rect, titelfarbe);
    p->setPen(QColor(160, 160, 160));
    const auto gruppe = Gruppentitel(spalte);
    QRect titelRect = rect;
    if (!gruppe.isEmpty()) {
        // Widens the range to both sides while the group text stays the same. For column 7, Q1.2,
        // it runs from 6 to 9, Q1.1 to Q2.2.
        int erste = spalte, letzte = spalte;
        while (erste > 0 && Gruppentitel(erste - 1) == gruppe) --erste;
        while (letzte + 1 < AnzahlSpalten && Gruppentitel(letzte + 1) == gruppe) ++letzte;
        const int links = sectionViewportPosition(erste);
        const int rechts = sectionViewportPosition(letzte) + sectionSize(letzte);
        // The group title takes the upper two fifths of the height: of 72 pixels, 28.
        const int mitte = rect.top() + rect.height() * 2 / 5;
        const QRect gruppenRect(links, rect.top(), rechts - links, mitte - rect.top());
        p->drawLine(rect.left(), mitte, rect.right(), mitte);
        p->setPen(Qt::black);
        QFont f = font();
        f.setBold(true);
        p->setFont(f);
        p->drawText(gruppenRect, Qt::AlignCenter, gruppe);
        p->setFont(font());
        // The column's own title moves below the group title. The dividing line further down
        // starts at this edge too, so it does not cut through the group title.
        titelRect.setTop(mitte);
        if (spalte == letzte) {
            p->setPen(QColor(160, 160, 160));
            p->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
        }
    } else {
        p->setPen(QColor(160, 160, 160));
        p->drawLine(rect.right(), rect.top(), rect.right(), rect.bottom());
    }
    // inside a group only the lower title part is divided
    p->setPen(QColor(160, 160, 160));
    p->drawLine(rect.right(), titelRect.top(), rect.right(), rect.bottom());
    p->setPen(Qt::black);
    p->drawText(titelRect.adjusted(2, 0, -2, 0), Qt::AlignCenter | Qt::TextWordWrap,
                model() ? model()->headerData(spalte, Qt::Horizontal, Qt::DisplayRole).toString()
                        : QString());
    // QRect::bottom() and right() are the last pixel inside the rectangle, so starting 2 before
    // them with a size of 3 ends exactly at the edge.
    p->fillRect(QRect(rect.left(), rect.bottom() - 2, rect.width(), 3), Qt::black);
    if (EndetBlock(spalte))
        p->fillRect(QRect(rect.right() - 2, rect.top(), 3, rect.height()), Qt::black);
    p->restore();
}

// ---------------------------------------------------------------------------- delegate

QWidget* PlanDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
    auto* modell = qobject_cast<const PlanModell*>(index.model());
    auto* combo = new QComboBox(parent);
    combo->setObjectName(index.column() == SpSprachenfolge ? QStringLiteral("lcbxSprFolge")
                                                           : QStringLiteral("lcbxBeginnJg"));
    const auto& liste = index.column() == SpSprachenfolge ? modell->Plan()->SprachenfolgeAuswahl
                                                          : modell->Plan()->BeginnJahrgangAuswahl;
    // The entry shows the plain text, or the key when there is none. The key is kept as item data,
    // and reading and writing the value work with that alone.
    for (const auto& a : liste) {
        combo->addItem(QString::fromStdString(a.Klartext.empty() ? a.Krz : a.Klartext),
                       QString::fromStdString(a.Krz));
    }
    // Choosing an entry closes the combo and stores a changed value.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        // Storing comes before closing, because closing gives up the editor the value is read
        // from. The casts are needed since createEditor is const and the signals are not. The
        // activated signal also comes when the current entry is chosen again, so the list closes
        // then as well.
        emit const_cast<PlanDelegate*>(this)->commitData(combo);
        emit const_cast<PlanDelegate*>(this)->closeEditor(combo);
    });
    return combo;
}

void PlanDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    const auto* z = qobject_cast<const PlanModell*>(index.model())->Zeile(index.row());
    const auto wert = QString::fromStdString(
        Getrimmt(index.column() == SpSprachenfolge ? z->Sprachenfolge : z->FS_BeginnJg));
    // findData gives -1 for a value that is not in the list; the first entry is then selected. The
    // popup opens at once, so the user needs no further click on the combo.
    combo->setCurrentIndex(std::max(0, combo->findData(wert)));
    combo->showPopup();
}

void PlanDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    const auto* z = qobject_cast<const PlanModell*>(model)->Zeile(index.row());
    const auto alt = QString::fromStdString(
        Getrimmt(index.column() == SpSprachenfolge ? z->Sprachenfolge : z->FS_BeginnJg));
    const auto neu = combo->currentData().toString();
    // Choosing the entry that was already set sends nothing, so no Sprachwahl goes out for an
    // unchanged value.
    if (neu != alt) model->setData(index, neu, Qt::EditRole);
}

// Draws the cell completely by itself, without the style, so a selected cell keeps the colour that
// tells its state. Later steps paint over earlier ones: background, text, focus frame, block line,
// points mark.
void PlanDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const QRect r = option.rect;
    p->save();
    p->fillRect(r, index.data(Qt::BackgroundRole).value<QColor>());
    const auto vorne = index.data(Qt::ForegroundRole);
    p->setPen(vorne.isValid() ? vorne.value<QColor>() : option.palette.color(QPalette::WindowText));
    QFont f = option.font;
    if (index.data(Qt::FontRole).isValid()) f.setBold(true);
    p->setFont(f);
    const int ausrichtung = index.data(Qt::TextAlignmentRole).toInt();
    const QRect textRect = r.adjusted(4, 0, -4, 0);
    const auto text = index.data(Qt::DisplayRole).toString();
    if (index.column() == SpFachBez)  // a long name is shortened with "…", never cut
        p->drawText(textRect, ausrichtung,
                    QFontMetrics(f).elidedText(text, Qt::ElideRight, textRect.width()));
    else
        p->drawText(textRect, ausrichtung | Qt::TextWordWrap, text);
    if (index.column() == SpReset) {
        // the image of the reset column: a red cross, shrunk to the cell
        const int s = std::min(r.width(), r.height()) - 8;
        const QRect kreuz(r.center().x() - s / 2, r.center().y() - s / 2, s, s);
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(QPen(QColor(200, 40, 40), 2));
        p->drawLine(kreuz.topLeft(), kreuz.bottomRight());
        p->drawLine(kreuz.topRight(), kreuz.bottomLeft());
        p->setRenderHint(QPainter::Antialiasing, false);
    }
    if (option.state & QStyle::State_HasFocus) {
        // The current cell is marked by a blue frame alone. The rectangle is pulled in so that the
        // two-pixel pen stays inside the cell and leaves no traces in its neighbours.
        p->setPen(QPen(QColor(0, 84, 147), 2));
        p->drawRect(r.adjusted(1, 1, -2, -2));
    }
    if (EndetBlock(index.column()))
        p->fillRect(QRect(r.right() - 2, r.top(), 3, r.height()), Qt::black);
    if (index.data(RolleHatPunkte).toBool()) {
        // The mark sits in the upper right corner and moves 3 pixels left where the block line
        // stands. With the right edge at 99 it ends at 96, and the square covers 92 to 96.
        const int rechts = r.right() - (EndetBlock(index.column()) ? 3 : 0);
        // Columns up to SpEF2 get the square in any case; the later half-years get it only when
        // their points are locked and otherwise a triangle.
        const bool quadrat = index.column() <= SpEF2 || index.data(RollePunkteGesperrt).toBool();
        if (quadrat) {
            p->fillRect(QRect(rechts - 4, r.top(), 5, 5), grau);
        } else {
            const QPoint ecken[] = {
                {rechts - 5, r.top()}, {rechts, r.top()}, {rechts, r.top() + 5}};
            p->setPen(grau);
            p->setBrush(grau);
            p->drawPolygon(ecken, 3);
        }
    }
    p->restore();
}

// ------------------------------------------------------------------------------- view

PlanGrid::PlanGrid(QWidget* parent) : QTableView(parent), modell_(new PlanModell(this)) {
    setObjectName(QStringLiteral("Plan"));
    setHorizontalHeader(new PlanKopf(this));
    // The model has to be set before setzeBreiten runs, because the header takes its sections from
    // the model's columns.
    setModel(modell_);
    setItemDelegate(new PlanDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    // No click or key opens an editor by way of the view itself; the lists open only through
    // OeffneListe.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab and Shift+Tab go on to the buttons; the arrow keys move between the cells.
    setTabKeyNavigation(false);
    setWordWrap(true);
    // Without tracking, mouseMoveEvent would come only while a button is held, and the hint on the
    // reset column would not follow the pointer.
    setMouseTracking(true);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setFixedWidth(14);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    info_ = new QToolButton(this);
    info_->setObjectName(QStringLiteral("Fachinfo"));
    info_->setText(QStringLiteral("i"));
    info_->setAutoRaise(true);
    setzeBreiten();
    // Connected after the first widths are set, so building the grid sends no Spaltenlage from
    // here.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, &PlanGrid::Spaltenlage);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, &PlanGrid::Spaltenlage);
}

// The fonts come first, because widths, row height and header height are all measured from them.
// The signal is sent even if no column happens to change its width.
void PlanGrid::SetzeSchrift(const QFont& f) {
    setFont(f);
    horizontalHeader()->setFont(f);
    setzeBreiten();
    updateGeometries();
    emit Spaltenlage();
}

// Works out the widths the columns need from font, titles and row texts, keeps them in fachBreite_
// and kursBreite_, and leaves sharing out the spare room to fuelleBreite.
void PlanGrid::setzeBreiten() {
    const QFontMetrics fm(font());
    QFont fett = font();
    fett.setBold(true);
    const QFontMetrics fmFett(fett);
    for (int s = 0; s < AnzahlSpalten; ++s) {
        int breite = spalten[s].zeichen * fm.averageCharWidth();
        // Each title line is measured alone, since only the widest one counts. With an average
        // character of 7 pixels a half-year needs 6 * 7 = 42, and with its margin 50, unless a
        // title line is wider.
        for (const auto& zeile : titel(s).split(QLatin1Char('\n')))
            breite = std::max(breite, fm.horizontalAdvance(zeile));
        // the half-year columns hold two letters: their titles need only a small margin
        setColumnWidth(s, breite + (IstKursartSpalte(s) ? 8 : 12));
    }
    // A group title must fit over its columns.
    for (int s = 0; s + 1 < AnzahlSpalten; ++s) {
        const auto gruppe = PlanKopf::Gruppentitel(s);
        // True at the last two columns of a group. For the four columns of the Qualifikationsphase
        // that is Q2.1 with Q2.2, so the title is measured against these two.
        const bool paar = PlanKopf::Gruppentitel(s + 1) == gruppe &&
                          (s + 2 >= AnzahlSpalten || PlanKopf::Gruppentitel(s + 2) != gruppe);
        if (gruppe.isEmpty() || !paar) continue;
        const int noetig = fmFett.horizontalAdvance(gruppe) + 12;
        if (columnWidth(s) + columnWidth(s + 1) < noetig) {
            // Rounded up so that two halves are never too narrow: 121 pixels give 61 for each
            // column.
            const int halb = (noetig + 1) / 2;
            setColumnWidth(s, std::max(columnWidth(s), halb));
            setColumnWidth(s + 1, std::max(columnWidth(s + 1), halb));
        }
    }
    // The subject names and keys of the plan fit on one line where the room allows; the key
    // column is as wide as its longest key.
    int fach = columnWidth(SpFachBez) - 12;
    // Starts from the title alone, so the key column drops the width of ten characters set in the
    // first loop and becomes as narrow as its texts allow.
    int kuerzel = fm.horizontalAdvance(titel(SpFachKrz));
    for (int r = 0; r < modell_->rowCount(); ++r) {
        fach = std::max(fach, fm.horizontalAdvance(modell_->index(r, SpFachBez).data().toString()));
        kuerzel =
            std::max(kuerzel, fm.horizontalAdvance(modell_->index(r, SpFachKrz).data().toString()));
    }
    setColumnWidth(SpFachKrz, kuerzel + 12);
    // The margin of 12 was taken off the column width above so that bare text widths could be
    // compared; here it is added again.
    fachBreite_ = fach + 12;
    // How far a narrow window may shorten the names: 14 average characters with the margin, or
    // less when the names need less anyway.
    fachMindestbreite_ = std::min(fachBreite_, 14 * fm.averageCharWidth() + 12);
    // Kept before any stretching, so that fuelleBreite starts from the same widths on each resize
    // and does not add to its own earlier result.
    for (int k = 0; k < 6; ++k) kursBreite_[k] = columnWidth(SpEF1 + k);
    fuelleBreite();
    // A fifth more than the font height and 4 pixels: a height of 16 gives 19 + 4 = 23.
    verticalHeader()->setDefaultSectionSize(fm.height() * 12 / 10 + 4);
}

void PlanGrid::fuelleBreite() {
    // The room the grid has beyond its columns goes to the subject column up to half its width
    // again, the rest to the six half-year columns alike: a wide window does not part the
    // subject names from their courses.
    int feste = 0;
    for (int s = 0; s < AnzahlSpalten; ++s) {
        if (s != SpFachBez && !IstKursartSpalte(s)) feste += columnWidth(s);
    }
    int kurse = 0;
    for (int b : kursBreite_) kurse += b;
    const int rest = viewport()->width() - feste - kurse - fachBreite_;
    // A narrow window (1024 pixels) shortens the subject names first, so that every half-year
    // and the Abitur column stay in view without scrolling; the full name is the cell's tooltip.
    if (rest < 0) {
        for (int k = 0; k < 6; ++k) setColumnWidth(SpEF1 + k, kursBreite_[k]);
        // Only the subject column gives way, down to its minimum. With a width of 150, a minimum
        // of 110 and 60 pixels missing it stays at 110, and the grid scrolls for the rest.
        setColumnWidth(SpFachBez, std::max(fachMindestbreite_, fachBreite_ + rest));
        return;
    }
    // With fachBreite_ 150 and 100 pixels to spare, 75 are set aside for the subject and 25 / 6 =
    // 4 go to each half-year. The subject column then gets 150 + 100 - 24 = 226, so the rounding
    // remainder is not lost.
    const int proKurs = (rest - std::min(rest, fachBreite_ / 2)) / 6;
    for (int k = 0; k < 6; ++k) setColumnWidth(SpEF1 + k, kursBreite_[k] + proKurs);
    setColumnWidth(SpFachBez, fachBreite_ + rest - 6 * proKurs);
}

// Measures the row texts anew; the model's own signals do not lead here, so it has to be called
// once other subjects are shown.
void PlanGrid::PasseBreitenAn() {
    setzeBreiten();
    emit Spaltenlage();
}

void PlanGrid::updateGeometries() {
    QTableView::updateGeometries();
    // The button fills the corner above the row header and is placed again whenever the headers
    // are laid out. The test covers a layout pass that comes before the constructor has made the
    // button.
    if (info_) {
        info_->setGeometry(frameWidth(), frameWidth(), verticalHeader()->width(),
                           horizontalHeader()->height());
        info_->raise();
    }
}

void PlanGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    fuelleBreite();
    // Sent even when no column width changed, because the size of the visible part did.
    emit Spaltenlage();
}

void PlanGrid::mousePressEvent(QMouseEvent* event) {
    const auto index = indexAt(event->position().toPoint());
    if (!index.isValid()) return QTableView::mousePressEvent(event);
    if (event->button() == Qt::RightButton) {
        // The cell is made current before the signal, so whoever receives it finds the grid on the
        // clicked cell. The base handler is left out for this button.
        setCurrentIndex(index);
        emit Kursartklick(index);
        event->accept();
        return;
    }
    // A list opens only on a click into the cell that was chosen already: the click that
    // chooses the cell cannot pick an entry by chance.
    const bool schonGewaehlt = index == currentIndex();
    QTableView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    if (index.column() == SpReset)
        emit Zeilenklick(index);
    else if (schonGewaehlt)
        OeffneListe(index);
}

bool PlanGrid::OeffneListe(const QModelIndex& index) {
    if (!(index.flags() & Qt::ItemIsEditable) || isPersistentEditorOpen(index)) return false;
    // AllEditTriggers forces the editor open although the constructor switched the edit triggers
    // off.
    return edit(index, QAbstractItemView::AllEditTriggers, nullptr);
}

// F4, Alt+Down or a typed character open the list of a language cell.
bool PlanGrid::OeffnetListe(const QKeyEvent* event) {
    if (event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier) return true;
    if (event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier) return true;
    const auto text = event->text();
    // Any modifier rules the character out, Shift included. A space counts as printable and is
    // therefore excluded separately; it goes on to the other key handling.
    return event->modifiers() == Qt::NoModifier && !text.isEmpty() && text.front().isPrint() &&
           !text.front().isSpace();
}

void PlanGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    const auto index = indexAt(event->position().toPoint());
    // A double click asks for the same as a right click. The reset column is left out because the
    // first press has already sent its Zeilenklick.
    if (index.isValid() && index.column() != SpReset) emit Kursartklick(index);
    event->accept();
}

void PlanGrid::mouseMoveEvent(QMouseEvent* event) {
    const auto index = indexAt(event->position().toPoint());
    if (index.isValid() && index.column() == SpReset)
        QToolTip::showText(event->globalPosition().toPoint(),
                           QStringLiteral("Kursbelegungen entfernen"), this);
    else
        QToolTip::hideText();
    QTableView::mouseMoveEvent(event);
}

void PlanGrid::keyPressEvent(QKeyEvent* event) {
    // The list is tried first, but only on an editable language cell does OeffneListe succeed. On
    // other cells a typed letter falls through to Tastenbehandlung, which may be unset, and what
    // that does not take reaches the table's own navigation.
    if (state() != EditingState && OeffnetListe(event) && OeffneListe(currentIndex())) {
        event->accept();
        return;
    }
    if (Tastenbehandlung && Tastenbehandlung(event)) {
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

}  // namespace wevo::gui
