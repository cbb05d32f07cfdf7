#pragma once
// The planning grid grdSF: a table model over the shown student's plan rows, a delegate that
// paints the cell colours, block lines and points markers, a header with the group titles, and
// the view that turns clicks and keys into the window's edit operations.

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableView>
#include <array>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "database/PlanModul.h"
#include "database/Zellzustaende.h"
#include "workstation/Planbefehle.h"

class QToolButton;

namespace wevo::gui {

// The grid's columns in their order.
enum Spalte {
    SpFachBez,
    SpFachKrz,
    SpSprachenfolge,
    SpBeginnJg,
    SpEF1,
    SpEF2,
    SpQ11,
    SpQ12,
    SpQ21,
    SpQ22,
    SpAbiturFach,
    SpReset,
    AnzahlSpalten
};
// The state of the cell of a course-type column or of the Abitur column; none for any other.
const Zellzustand* ZustandDerSpalte(const Zellzeile& zellen, int spalte);
// The half-year of a course-type column; throws std::out_of_range for any other column.
Halbjahr HalbjahrDerSpalte(int spalte);
inline bool IstKursartSpalte(int spalte) {
    return spalte >= SpEF1 && spalte <= SpQ22;
}

// Roles the delegate reads beside the standard ones.
// RolleVorgeschlagen: whether the proposal shown changes the cell.
enum PlanRolle { RolleHatPunkte = Qt::UserRole + 1, RollePunkteGesperrt, RolleVorgeschlagen };

class PlanModell : public QAbstractTableModel {
    Q_OBJECT
  public:
    explicit PlanModell(QObject* parent = nullptr);

    // The plan to show; nullptr shows nothing.
    void SetzePlan(PlanModul* modul);
    // Reads the plan rows again (after any change of the plan or of the filter).
    void Aktualisiere();
    // The cells a proposal changes: shown with their proposed value on a background of their
    // own until the proposal is taken over or discarded (an empty list).
    void SetzeVorschlag(const std::vector<Zellaenderung>& zellen);
    bool ZeigtVorschlag() const { return !vorschlag_.empty(); }
    // Index of the plan row in the plan module's rows.
    int Zeilenindex(int row) const {
        return row >= 0 && row < static_cast<int>(zeilen_.size()) ? zeilen_[row] : -1;
    }
    int ZeileZuIndex(int zeilenindex) const;
    const SchuelerFachZeile* Zeile(int row) const;
    // The cell states of the row; nullptr when the table holds none for its subject.
    const Zellzeile* Zellen(int row) const;
    // The cell's name for screen readers: "Deutsch, Q1.1, LK", "Englisch, Abiturfach, leer".
    QString ZugaenglicherName(int row, int spalte) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // The language columns take a choice from their lists; the window stores it.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    PlanModul* Plan() const { return modul_; }

  signals:
    void Sprachwahl(int row, int spalte, const QString& krz);

  private:
    QVariant text(const SchuelerFachZeile& z, int spalte) const;
    QVariant hintergrund(int row, int spalte) const;
    const Zellaenderung* vorgeschlagen(int row, int spalte) const;

    PlanModul* modul_ = nullptr;
    std::vector<int> zeilen_;
    // the proposal's cells by subject key and grid column
    std::map<std::pair<std::string, int>, Zellaenderung> vorschlag_;
};

// The title of a column with its group title above it, the lines between the blocks.
class PlanKopf : public QHeaderView {
    Q_OBJECT
  public:
    explicit PlanKopf(QWidget* parent);
    // The group title of a column; columns with the same group share one title.
    static QString Gruppentitel(int spalte);
    QSize sizeHint() const override;

  protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

class PlanDelegate : public QStyledItemDelegate {
    Q_OBJECT
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    // The language columns choose from the lists of the plan module.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
};

// Whether a column ends a block (subject, language, EF, Q phase, Abitur): a 3-pixel line.
bool EndetBlock(int spalte);

class PlanGrid : public QTableView {
    Q_OBJECT
  public:
    explicit PlanGrid(QWidget* parent = nullptr);
    PlanModell* Modell() const { return modell_; }
    QToolButton* InfoKnopf() const { return info_; }
    // Sets the font of the cells and the titles together.
    void SetzeSchrift(const QFont& f);
    // Fits the columns to the titles and the subject names of the shown plan.
    void PasseBreitenAn();
    // Opens the list of a language cell that takes a choice; false for any other cell.
    bool OeffneListe(const QModelIndex& index);
    // Whether a key opens the list of a language cell: F4, Alt+Down, a typed character.
    static bool OeffnetListe(const QKeyEvent* event);

    // The window decides what a key does; true when the key was handled.
    std::function<bool(QKeyEvent*)> Tastenbehandlung;

  signals:
    void Kursartklick(const QModelIndex& index);  // right button or double click
    void Zeilenklick(const QModelIndex& index);   // left button in the reset column
    void Spaltenlage();                           // columns moved or changed their size

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void updateGeometries() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void setzeBreiten();
    void fuelleBreite();
    int fachBreite_ = 0;
    int fachMindestbreite_ = 0;
    std::array<int, 6> kursBreite_{};  // the half-year columns' widths before the room is shared
    PlanModell* modell_;
    QToolButton* info_ = nullptr;
};

}  // namespace wevo::gui
